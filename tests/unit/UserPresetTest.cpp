#include "engine/PresetFileName.h"
#include "engine/TamsioProcessor.h"
#include "engine/UserFolders.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TemporaryAppData.h"

#include <gtest/gtest.h>

#include <random>

using testing_support::allParameterValues;
using testing_support::moveEveryParameterOffDefault;
using testing_support::stateOf;

namespace
{
    juce::File applicationData()
    {
        return UserFolders::applicationData();
    }

    juce::File presetFile (const juce::String& fileName)
    {
        return TamsioProcessor::getPresetsFolder().getChildFile (fileName);
    }

    juce::MemoryBlock contentOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }

    juce::String presetNameInside (const juce::File& file)
    {
        const auto data = contentOf (file);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), static_cast<int> (data.getSize()));
        return xml == nullptr ? juce::String ("<no state>") : xml->getStringAttribute ("currentPresetName");
    }

    // Every file and folder under the application-data folder, as relative paths.
    juce::StringArray everythingUnderApplicationData()
    {
        juce::StringArray paths;
        for (const auto& entry : juce::RangedDirectoryIterator (applicationData(), true, "*",
                                                                juce::File::findFilesAndDirectories))
            paths.add (entry.getFile().getRelativePathFrom (applicationData()).replaceCharacter ('\\', '/'));
        paths.sort (false);
        return paths;
    }

    class UserPreset : public ::testing::Test
    {
    protected:
        void SetUp() override { testing_support::removeProductFolder(); }
        void TearDown() override { testing_support::removeProductFolder(); }
    };
}

TEST_F (UserPreset, TheFolderIsPresetsInTheProductFolderAndIsCreatedOnDemand)
{
    const auto folder = TamsioProcessor::getPresetsFolder();
    EXPECT_EQ (folder, applicationData().getChildFile ("Tamsio").getChildFile ("Presets"));
    EXPECT_TRUE (folder.isDirectory());

    folder.deleteRecursively();
    EXPECT_TRUE (TamsioProcessor::getPresetsFolder().isDirectory());
}

TEST_F (UserPreset, ListingTakesPresetFilesOfAnyExtensionCaseSortedByUpperCase)
{
    TamsioProcessor processor;
    const auto blob = stateOf (processor);
    // "voice" goes first: where the file system ignores case, "Voice" then
    // replaces it, and where it does not, both stay and list as one.
    for (const auto* name : { "b.tspreset", "A.tspreset", "c.TSPRESET", "take.2.tspreset", "_x.tspreset",
                              "Voice 2.tspreset", "voice.tspreset", "Voice.tspreset", "notes.txt",
                              "tspreset", ".hidden.tspreset", ".tspreset" })
        presetFile (name).replaceWithData (blob.getData(), blob.getSize());
    presetFile ("x.tspreset").createDirectory();
    presetFile ("sub").getChildFile ("inner.tspreset").create();

    // "_" sorts after the letters once they are upper case; names that differ
    // only in case are one preset; names the naming rule would change (a
    // leading dot) are not offered, since they could not be saved again.
    EXPECT_EQ (TamsioProcessor::getUserPresetNames(),
               juce::StringArray ({ "A", "b", "c", "take.2", "Voice", "Voice 2", "_x" }));
}

TEST_F (UserPreset, SavingWritesTheTrimmedNameAndMakesItCurrent)
{
    TamsioProcessor processor;
    moveEveryParameterOffDefault (processor);
    testing_support::HostStateChangeCounter host (processor);

    processor.saveUserPreset ("  My Voice ");

    const auto file = presetFile ("My Voice.tspreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (presetNameInside (file), "My Voice");
    EXPECT_EQ (processor.currentPresetName, "My Voice");
    EXPECT_EQ (host.count, 1);
    EXPECT_EQ (TamsioProcessor::getUserPresetNames(), juce::StringArray ({ "My Voice" }));

    // Apart from the name, the file holds exactly the state.
    EXPECT_EQ (contentOf (file), stateOf (processor));
    EXPECT_EQ (TamsioProcessor::getPresetsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (UserPreset, AnEmptyNameSavesNothing)
{
    for (const auto* name : { "", "   ", "\t\n" })
    {
        TamsioProcessor processor;
        processor.currentPresetName = "Before";
        testing_support::HostStateChangeCounter host (processor);

        processor.saveUserPreset (name);

        EXPECT_EQ (processor.currentPresetName, "Before");
        EXPECT_EQ (host.count, 0);
        EXPECT_TRUE (TamsioProcessor::getUserPresetNames().isEmpty());
    }
}

TEST_F (UserPreset, SavingTwiceKeepsOneFileWithTheSecondState)
{
    TamsioProcessor processor;
    processor.saveUserPreset ("Twice");
    processor.setParameterValue ("outputTrim", 4.0f);
    processor.saveUserPreset ("Twice");

    EXPECT_EQ (TamsioProcessor::getUserPresetNames(), juce::StringArray ({ "Twice" }));
    EXPECT_EQ (contentOf (presetFile ("Twice.tspreset")), stateOf (processor));
}

TEST_F (UserPreset, APresetIsSharedBetweenInstances)
{
    TamsioProcessor first;
    moveEveryParameterOffDefault (first);
    first.saveUserPreset ("Shared");

    TamsioProcessor second;
    ASSERT_EQ (TamsioProcessor::getUserPresetNames(), juce::StringArray ({ "Shared" }));
    second.undoManager.beginNewTransaction ("Tweak");
    second.setParameterValue ("gateRange", 40.0f);
    second.valueTreeState.copyState();
    testing_support::HostStateChangeCounter host (second);

    second.loadUserPreset ("Shared");

    EXPECT_EQ (allParameterValues (second), allParameterValues (first));
    EXPECT_EQ (second.currentPresetName, "Shared");
    EXPECT_EQ (host.count, 1);
    EXPECT_FALSE (second.undoManager.canUndo());
}

TEST_F (UserPreset, ALoadThatFindsNoStateChangesNothing)
{
    presetFile ("Empty.tspreset").create();
    presetFile ("Foreign.tspreset").replaceWithText ("<?xml version=\"1.0\"?><SOMETHING/>");
    presetFile ("Folder.tspreset").createDirectory();
    {
        // A valid state at the front of a file larger than any state.
        TamsioProcessor other;
        other.setParameterValue ("outputTrim", 5.0f);
        auto data = stateOf (other);
        data.setSize (5 * 1024 * 1024, true);
        presetFile ("Huge.tspreset").replaceWithData (data.getData(), data.getSize());
    }

    for (const auto* name : { "Missing", "Empty", "Foreign", "Folder", "Huge", "../Presets/Empty" })
    {
        TamsioProcessor processor;
        moveEveryParameterOffDefault (processor);
        processor.currentPresetName = "Before";
        const auto before = allParameterValues (processor);
        testing_support::HostStateChangeCounter host (processor);

        processor.loadUserPreset (name);

        EXPECT_EQ (allParameterValues (processor), before) << name;
        EXPECT_EQ (processor.currentPresetName, "Before") << name;
        EXPECT_EQ (host.count, 0) << name;
    }
}

TEST_F (UserPreset, LoadingAPresetWithoutAProfileClearsTheInstalledOne)
{
    TamsioProcessor withoutProfile;
    withoutProfile.saveUserPreset ("Plain");

    TamsioProcessor processor;
    {
        // A state whose profile installs.
        auto xml = juce::AudioProcessor::getXmlFromBinary (stateOf (processor).getData(), static_cast<int> (stateOf (processor).getSize()));
        const std::vector<float> profile (2048, 1.0e-5f);
        xml->setAttribute ("noiseProfile", juce::MemoryBlock (profile.data(), profile.size() * 4).toBase64Encoding());
        xml->setAttribute ("noiseProfileValid", true);
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    }
    ASSERT_TRUE (processor.meterReadings.hasNoiseProfile);

    processor.loadUserPreset ("Plain");

    EXPECT_FALSE (processor.meterReadings.hasNoiseProfile);
    EXPECT_EQ (processor.noiseLearnState, 0);
}

TEST_F (UserPreset, DeletingResetsTheNameOnlyForTheCurrentPreset)
{
    TamsioProcessor processor;
    processor.saveUserPreset ("Other");
    moveEveryParameterOffDefault (processor);
    processor.saveUserPreset ("Voice");
    const auto values = allParameterValues (processor);

    {
        testing_support::HostStateChangeCounter host (processor);
        processor.deleteUserPreset ("Other");
        EXPECT_EQ (processor.currentPresetName, "Voice");
        EXPECT_EQ (host.count, 0);
        EXPECT_EQ (TamsioProcessor::getUserPresetNames(), juce::StringArray ({ "Voice" }));
    }

    testing_support::HostStateChangeCounter host (processor);
    processor.deleteUserPreset ("Voice");
    EXPECT_EQ (processor.currentPresetName, "INIT - Default");
    EXPECT_EQ (host.count, 1);
    EXPECT_EQ (allParameterValues (processor), values);
    EXPECT_TRUE (TamsioProcessor::getUserPresetNames().isEmpty());
}

// The same on a file system that keeps case apart and on one that ignores it.
TEST_F (UserPreset, ANameInAnotherCaseIsTheSamePresetForEveryOperation)
{
    TamsioProcessor processor;
    processor.saveUserPreset ("Voice");
    processor.setParameterValue ("outputTrim", 4.0f);
    testing_support::HostStateChangeCounter host (processor);

    processor.saveUserPreset ("VOICE");

    EXPECT_EQ (processor.currentPresetName, "Voice");
    EXPECT_EQ (host.count, 1);
    EXPECT_EQ (TamsioProcessor::getUserPresetNames(), juce::StringArray ({ "Voice" }));
    EXPECT_EQ (presetNameInside (presetFile ("Voice.tspreset")), "Voice");
    EXPECT_EQ (TamsioProcessor::getPresetsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    processor.setParameterValue ("outputTrim", 0.0f);
    processor.currentPresetName = "Before";
    processor.loadUserPreset ("voice");
    EXPECT_EQ (testing_support::parameterValue (processor, "outputTrim"), 4.0f);
    EXPECT_EQ (processor.currentPresetName, "Voice");

    processor.deleteUserPreset ("vOICE");
    EXPECT_EQ (processor.currentPresetName, "INIT - Default");
    EXPECT_TRUE (TamsioProcessor::getUserPresetNames().isEmpty());
}

// Two files whose names differ only in case: where the file system ignores
// case, the second write replaces the first; where it keeps them apart, both
// stay and are still one preset, the file that sorts first.
TEST_F (UserPreset, FilesWhoseNamesDifferOnlyInCaseAreOnePreset)
{
    TamsioProcessor first;
    first.setParameterValue ("outputTrim", 1.0f);
    const auto firstBlob = stateOf (first);
    presetFile ("voice.TSPRESET").replaceWithData (firstBlob.getData(), firstBlob.getSize());
    TamsioProcessor second;
    second.setParameterValue ("outputTrim", 2.0f);
    const auto secondBlob = stateOf (second);
    presetFile ("Voice.tspreset").replaceWithData (secondBlob.getData(), secondBlob.getSize());
    const bool bothFilesStay = TamsioProcessor::getPresetsFolder().getNumberOfChildFiles (juce::File::findFiles) == 2;

    ASSERT_EQ (TamsioProcessor::getUserPresetNames().size(), 1);
    const auto listed = TamsioProcessor::getUserPresetNames()[0];
    EXPECT_TRUE (listed.equalsIgnoreCase ("voice")) << listed;

    TamsioProcessor processor;
    processor.loadUserPreset ("VOICE");
    EXPECT_EQ (testing_support::parameterValue (processor, "outputTrim"), 2.0f);
    EXPECT_EQ (processor.currentPresetName, listed);

    processor.setParameterValue ("outputTrim", 3.0f);
    processor.saveUserPreset ("vOiCe");
    EXPECT_EQ (processor.currentPresetName, listed);
    EXPECT_EQ (contentOf (presetFile ("Voice.tspreset")), stateOf (processor));
    if (bothFilesStay)
        EXPECT_EQ (contentOf (presetFile ("voice.TSPRESET")), firstBlob) << "the shadowed file is left alone";

    processor.deleteUserPreset (listed);
    EXPECT_EQ (TamsioProcessor::getPresetsFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (UserPreset, AnUpperCaseExtensionIsTheSamePresetForEveryOperation)
{
    TamsioProcessor source;
    source.setParameterValue ("outputTrim", -3.0f);
    const auto blob = stateOf (source);
    presetFile ("Loud.TSPRESET").replaceWithData (blob.getData(), blob.getSize());

    TamsioProcessor processor;
    processor.loadUserPreset ("Loud");
    EXPECT_EQ (testing_support::parameterValue (processor, "outputTrim"), -3.0f);

    processor.setParameterValue ("outputTrim", 2.0f);
    processor.saveUserPreset ("Loud");
    EXPECT_EQ (contentOf (presetFile ("Loud.TSPRESET")), stateOf (processor));
    EXPECT_EQ (TamsioProcessor::getUserPresetNames(), juce::StringArray ({ "Loud" }));

    processor.deleteUserPreset ("Loud");
    EXPECT_FALSE (presetFile ("Loud.TSPRESET").exists());
}

TEST_F (UserPreset, ATypedNameBecomesALegalFileNameInsideTheFolder)
{
    struct Case { juce::String typed; juce::String saved; };
    const Case cases[] = {
        { "../evil", "_evil" },
        { "../../../../tmp/evil", "_.._.._.._tmp_evil" },
        { "a/b\\c", "a_b_c" },
        { "~/x", "_x" },
        { "~root", "root" },
        { ".hidden", "hidden" },
        { "trailing...", "trailing" },
        { "a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h" },
        { "tab\there", "tab_here" },
        { juce::String ("bell") + juce::String::charToString (7), "bell_" },
        { "con", "con_" },
        { "LPT1.mine", "LPT1_.mine" },
        { "conin$", "conin$_" },
        { "COM0", "COM0_" },
        { juce::CharPointer_UTF8 ("lpt\xc2\xb2.x"), juce::CharPointer_UTF8 ("lpt\xc2\xb2_.x") },
        { "nul ", "nul_" },
        { "Take #2, warm; @home", "Take #2, warm; @home" },
        { juce::String::repeatedString ("x", 300), juce::String::repeatedString ("x", 100) },
        { juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe2\x82\xac"), 150),          // 3 bytes each
          juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe2\x82\xac"), 66) },
        { juce::CharPointer_UTF8 ("Caf\xc3\xa9 Stimme"), juce::CharPointer_UTF8 ("Caf\xc3\xa9 Stimme") },
    };

    for (const auto& c : cases)
    {
        testing_support::removeProductFolder();
        TamsioProcessor processor;

        processor.saveUserPreset (c.typed);

        EXPECT_EQ (processor.currentPresetName, c.saved) << c.typed;
        EXPECT_TRUE (presetFile (c.saved + ".tspreset").existsAsFile()) << c.typed;
        juce::StringArray expectedPaths { "Tamsio", "Tamsio/Presets" };
        expectedPaths.add ("Tamsio/Presets/" + c.saved + ".tspreset");
        EXPECT_EQ (everythingUnderApplicationData(), expectedPaths) << c.typed;
        EXPECT_EQ (TamsioProcessor::getUserPresetNames(), juce::StringArray ({ c.saved })) << c.typed;
    }
}

TEST_F (UserPreset, ANameOfOnlyDotsOrTildesSavesNothing)
{
    for (const auto* name : { ".", "..", "...", "~", " . ~ " })
    {
        TamsioProcessor processor;
        processor.saveUserPreset (name);
        EXPECT_EQ (processor.currentPresetName, "INIT - Default") << name;
        EXPECT_TRUE (TamsioProcessor::getUserPresetNames().isEmpty()) << name;
    }
}

TEST_F (UserPreset, NamesFromOutsideTheListReachNoFileOutsideTheFolder)
{
    TamsioProcessor source;
    source.setParameterValue ("outputTrim", 6.0f);
    const auto blob = stateOf (source);
    const auto outside = TamsioProcessor::getPresetsFolder().getParentDirectory().getChildFile ("outside.tspreset");
    outside.replaceWithData (blob.getData(), blob.getSize());

    TamsioProcessor processor;
    for (const auto* name : { "../outside", "..\\outside", "~/../outside" })
    {
        processor.loadUserPreset (name);
        processor.deleteUserPreset (name);
        EXPECT_EQ (testing_support::parameterValue (processor, "outputTrim"), 0.0f) << name;
        EXPECT_TRUE (outside.existsAsFile()) << name;
    }
}

// Past Windows' classic path limit a save may fail; it then fails quietly, and
// nothing lands outside the folder either way.
TEST_F (UserPreset, ALongNameInADeepFolderStaysInsideItOrSavesNothing)
{
    const juce::TemporaryFile root;
    auto deep = root.getFile();
    while (deep.getFullPathName().length() < 200)
        deep = deep.getChildFile ("nested-folder");
    testing_support::MovedApplicationData moved (deep.getFullPathName());

    TamsioProcessor processor;
    processor.currentPresetName = "Before";
    const auto typed = juce::String::repeatedString ("n", 300);
    processor.saveUserPreset (typed);

    const auto saved = PresetFileName::fromTypedName (typed);
    const auto file = presetFile (saved + ".tspreset");
    if (file.existsAsFile())
    {
        EXPECT_EQ (processor.currentPresetName, saved);
        EXPECT_EQ (TamsioProcessor::getUserPresetNames(), juce::StringArray ({ saved }));
    }
    else
    {
        EXPECT_EQ (processor.currentPresetName, "Before");
        EXPECT_TRUE (TamsioProcessor::getUserPresetNames().isEmpty());
    }

    int filesUnderRoot = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (root.getFile(), true, "*", juce::File::findFiles))
        filesUnderRoot += entry.getFile().getParentDirectory() == TamsioProcessor::getPresetsFolder() ? 1 : 100;
    EXPECT_LE (filesUnderRoot, 1) << "a file outside the presets folder";
    root.getFile().deleteRecursively();
}

TEST_F (UserPreset, TheNamingRuleLeavesItsOwnResultsUnchanged)
{
    // Random names from the characters the rule treats specially.
    const juce::String alphabet (juce::CharPointer_UTF8 (" .~/\\:*?\"<>|\t_aZ9\xc3\xa9\xe2\x82\xac"));
    std::mt19937 random (7);
    for (int n = 0; n < 5000; ++n)
    {
        juce::String typed;
        const int length = std::uniform_int_distribution<int> (0, 120) (random);
        for (int i = 0; i < length; ++i)
            typed += alphabet[std::uniform_int_distribution<int> (0, alphabet.length() - 1) (random)];
        if (random() % 4 == 0)
            typed = juce::StringArray ({ "con", "AUX", "Com3", "lpt9" })[static_cast<int> (random() % 4)] + typed;

        const auto name = PresetFileName::fromTypedName (typed);
        EXPECT_EQ (PresetFileName::fromTypedName (name), name) << typed;
        EXPECT_LE (name.length(), PresetFileName::maximumLength);
        EXPECT_LE (name.getNumBytesAsUTF8(), static_cast<size_t> (PresetFileName::maximumUtf8Bytes));
        EXPECT_FALSE (name.containsAnyOf ("/\\:*?\"<>|\t"));
        EXPECT_FALSE (name.startsWithChar ('.') || name.startsWithChar ('~') || name.endsWithChar ('.'));
    }
}

TEST_F (UserPreset, AFailedWriteKeepsTheNameAndTellsTheHostNothing)
{
    TamsioProcessor processor;
    processor.currentPresetName = "Before";
    testing_support::HostStateChangeCounter host (processor);

    // A folder where the file would go.
    presetFile ("Blocked.tspreset").createDirectory();
    processor.saveUserPreset ("Blocked");
    EXPECT_EQ (processor.currentPresetName, "Before");
    EXPECT_EQ (host.count, 0);

    // A file where the presets folder would be.
    TamsioProcessor::getPresetsFolder().deleteRecursively();
    applicationData().getChildFile ("Tamsio").getChildFile ("Presets").create();
    processor.saveUserPreset ("Nowhere");
    EXPECT_EQ (processor.currentPresetName, "Before");
    EXPECT_EQ (host.count, 0);
}
