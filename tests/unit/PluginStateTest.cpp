/*
 * Checks how the processor saves its state to a binary blob and takes it back. A blob is a
 * four-byte marker, a four-byte text length, one line of XML and a closing zero byte; helpers
 * build valid ones from a processor, edit their XML, or write the bytes directly. The tests
 * restore such blobs into a processor that was moved away from its defaults first, so that both a
 * change and the lack of one can be seen. They look at parameters, preset name, noise profile,
 * undo history and what the host is told.
 */
#include "engine/TamsioProcessor.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstring>

using testing_support::allParameterValues;
using testing_support::moveEveryParameterOffDefault;
using testing_support::stateOf;

namespace
{
    // The number of floats in a noise profile. At four bytes each they make 8192 bytes, the count
    // that stands before the dot in the profile's text.
    constexpr int profileSize = 2048;

    // The values rise from 0.000001 to 0.002048, so all are positive and no two are alike; a
    // shifted or shortened profile would not compare equal. Another scale gives a second valid
    // profile that can be told from the first.
    std::vector<float> sampleProfile (float scale = 1.0f)
    {
        std::vector<float> values (profileSize);
        for (int i = 0; i < profileSize; ++i)
            values[static_cast<size_t> (i)] = scale * 1.0e-6f * static_cast<float> (i + 1);
        return values;
    }

    // The profile text as the framework itself encodes the bytes.
    juce::String profileText (const std::vector<float>& values)
    {
        return juce::MemoryBlock (values.data(), values.size() * sizeof (float)).toBase64Encoding();
    }

    // Gives null when the bytes are not a readable XML blob. The callers below that use the result
    // directly pass blobs just made by a processor.
    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& blob)
    {
        return juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    }

    juce::MemoryBlock blobOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (xml, blob);
        return blob;
    }

    // A blob with the parameters of a fresh processor and the given profile text.
    juce::MemoryBlock blobWithProfileText (const juce::String& text, bool valid = true)
    {
        // The source is a fresh processor, so this blob also carries the default preset name.
        // Tests use that name to see that the rest of a state was applied.
        TamsioProcessor source;
        auto xml = xmlOf (stateOf (source));
        xml->setAttribute ("noiseProfile", text);
        xml->setAttribute ("noiseProfileValid", valid);
        return blobOf (*xml);
    }

    // Header and text exactly as given, for blobs no writer would make.
    juce::MemoryBlock rawBlob (juce::uint32 magic, juce::uint32 length, const void* text, size_t textBytes)
    {
        juce::MemoryOutputStream out;
        out.writeInt (static_cast<int> (magic));
        out.writeInt (static_cast<int> (length));
        out.write (text, textBytes);
        return out.getMemoryBlock();
    }

    // Wraps any text in a correct header, so that a refusal can be put down to the text. The
    // closing zero is written but not counted in the length: 18 characters give a length of 18 and
    // a blob of 27 bytes.
    juce::MemoryBlock blobOfText (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        juce::MemoryOutputStream out;
        out.write (utf8.data(), utf8.size());
        out.writeByte (0);
        return rawBlob (0x21324356, static_cast<juce::uint32> (utf8.size()), out.getData(), out.getDataSize());
    }

    void restore (TamsioProcessor& processor, const juce::MemoryBlock& blob)
    {
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    }

    // Copies the values while holding the spin lock and returns the copy, so the comparisons in
    // the tests run after the lock is released.
    std::array<float, 48> profileDisplayOf (TamsioProcessor& processor)
    {
        const juce::SpinLock::ScopedLockType lock (processor.profileDisplayLock);
        std::array<float, 48> copy;
        std::copy (processor.profileDisplay.begin(), processor.profileDisplay.end(), copy.begin());
        return copy;
    }

    // Everything a restore may change, to see that a refused one changes none of it.
    struct Snapshot
    {
        juce::MemoryBlock state;
        juce::StringArray undoSteps;
        int learnState;
        bool hasProfile;
        std::array<float, 48> display;

        // Taking a snapshot saves the whole state, so parameters, preset name and profile text are
        // compared through one blob. The other members cover what that blob does not show: the
        // undo steps, the learn state and the display.
        explicit Snapshot (TamsioProcessor& processor)
            : state (stateOf (processor)),
              undoSteps (processor.undoManager.getUndoDescriptions()),
              learnState (processor.noiseLearnState),
              hasProfile (processor.meterReadings.hasNoiseProfile),
              display (profileDisplayOf (processor))
        {
        }

        bool operator== (const Snapshot& other) const
        {
            return state == other.state && undoSteps == other.undoSteps && learnState == other.learnState
                   && hasProfile == other.hasProfile && display == other.display;
        }
    };

    // A processor with moved parameters, an own preset name, an installed
    // profile and an undo step.
    void makeEverythingNonDefault (TamsioProcessor& processor)
    {
        restore (processor, blobWithProfileText (profileText (sampleProfile())));
        // Comes after the restore, which clears the undo history and would take this step away.
        // The preset name is set last for the same reason, as the restore replaces it.
        processor.undoManager.beginNewTransaction ("Tweak");
        moveEveryParameterOffDefault (processor);
        // The returned copy is not needed. The call writes pending parameter changes into the tree
        // through the undo manager, which makes the undo step exist now and not at some later
        // save.
        processor.valueTreeState.copyState();
        processor.currentPresetName = "Booth B";
    }
}

TEST (PluginState, TheBlobIsBinaryXmlOnOneLineWithTheExtraPropertiesInOrder)
{
    TamsioProcessor processor;
    const auto blob = stateOf (processor);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    const auto size = blob.getSize();

    ASSERT_GT (size, 9u);
    // The marker 0x21324356 is stored with its lowest byte first, so it appears as 56 43 32 21.
    EXPECT_EQ (std::vector<unsigned char> (bytes, bytes + 4), (std::vector<unsigned char> { 0x56, 0x43, 0x32, 0x21 }));
    // Nine bytes are not part of the text: eight of header and the closing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    // Reads from the ninth byte up to the zero. The byte count checked next shows that this zero
    // is the last byte and that no other one ends the text early.
    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)));
    EXPECT_EQ (static_cast<size_t> (text.getNumBytesAsUTF8()), size - 9);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS noiseProfile=\"0.\" "
                                  "noiseProfileValid=\"0\" editorWidth=\"1140\" editorHeight=\"652\" "
                                  "currentPresetName=\"INIT - Default\" showTooltips=\"1\"><PARAM id=\""))
        << text;

    const auto xml = xmlOf (blob);
    // The attributes are collected in the order they are stored, and comparing the two lists is
    // sensitive to that order.
    ASSERT_NE (xml, nullptr);
    juce::StringArray attributes;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        attributes.add (xml->getAttributeName (i));
    EXPECT_EQ (attributes, juce::StringArray ({ "noiseProfile", "noiseProfileValid", "editorWidth", "editorHeight",
                                                "currentPresetName", "showTooltips" }));
    EXPECT_EQ (xml->getNumChildElements(), 37);
    for (const auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_TRUE (child->hasAttribute ("id"));
        EXPECT_TRUE (child->hasAttribute ("value"));
    }
}

TEST (PluginState, ARoundTripWithoutAProfileRestoresParametersAndName)
{
    TamsioProcessor source;
    moveEveryParameterOffDefault (source);
    // The characters & < and > have a meaning in XML, so the name comes back unchanged just when
    // it is escaped on saving and decoded on restoring.
    source.currentPresetName = "Studio A & <B>";
    const auto blob = stateOf (source);

    TamsioProcessor restored;
    restore (restored, blob);

    EXPECT_EQ (allParameterValues (restored), allParameterValues (source));
    EXPECT_EQ (restored.currentPresetName, "Studio A & <B>");
    EXPECT_EQ (restored.noiseLearnState, 0);
    // Saving the restored processor must give the same bytes again. This also covers what the
    // checks above do not name, such as attribute order and number formatting.
    EXPECT_EQ (stateOf (restored), blob);
}

TEST (PluginState, ARoundTripCarriesTheProfileAndInstallsItAtOnce)
{
    const auto text = profileText (sampleProfile());
    TamsioProcessor first;
    restore (first, blobWithProfileText (text));

    // No audio has been run at this point, so the profile must have been installed by the restore
    // itself. The learn state is 2 with a profile in place and 0 without one.
    EXPECT_EQ (first.noiseLearnState, 2);
    EXPECT_TRUE (first.meterReadings.hasNoiseProfile);

    const auto blob = stateOf (first);
    const auto xml = xmlOf (blob);
    EXPECT_EQ (xml->getStringAttribute ("noiseProfile"), text);
    EXPECT_TRUE (xml->getBoolAttribute ("noiseProfileValid"));

    TamsioProcessor second;
    restore (second, blob);
    EXPECT_EQ (second.noiseLearnState, 2);
    EXPECT_EQ (stateOf (second), blob);
}

TEST (PluginState, AStateWithoutAProfileClearsTheInstalledOne)
{
    TamsioProcessor empty;
    const auto withoutProfile = stateOf (empty);

    // Has no attributes beside its one parameter, so it says nothing about a profile or a name.
    // The missing profile still clears the installed one, while the missing name leaves "Booth B"
    // in place, as the table below expects.
    juce::XmlElement parametersOnly ("PARAMETERS");
    auto* param = parametersOnly.createNewChildElement ("PARAM");
    param->setAttribute ("id", "outputTrim");
    param->setAttribute ("value", 2.0);

    struct Case { const char* what; juce::MemoryBlock blob; const char* nameAfter; };
    const Case cases[] = {
        { "no profile", withoutProfile, "INIT - Default" },
        { "parameters only", blobOf (parametersOnly), "Booth B" },
        { "a profile marked not valid", blobWithProfileText (profileText (sampleProfile()), false), "INIT - Default" },
    };

    for (const auto& c : cases)
    {
        TamsioProcessor processor;
        // Installs a profile first; otherwise the cleared values checked below would be there
        // without the restore doing anything.
        makeEverythingNonDefault (processor);

        restore (processor, c.blob);

        EXPECT_EQ (processor.noiseLearnState, 0) << c.what;
        EXPECT_FALSE (processor.meterReadings.hasNoiseProfile) << c.what;
        EXPECT_EQ (processor.profileNoiseDb, -100.0f) << c.what;
        for (const float band : profileDisplayOf (processor))
            EXPECT_EQ (band, -100.0f) << c.what;
        // An empty profile is written as "0.", a byte count of zero followed by no characters.
        EXPECT_EQ (xmlOf (stateOf (processor))->getStringAttribute ("noiseProfile"), "0.") << c.what;
        EXPECT_EQ (processor.currentPresetName, c.nameAfter) << c.what;
    }
}

TEST (PluginState, ARestoreLeavesSizeAndTipsClearsUndoAndTellsTheHostNothing)
{
    TamsioProcessor source;
    // Size and tips are moved off their defaults in the saved state, while the target keeps 1140
    // by 652 and visible tips. If the restore took them over, the checks at the end would see 1500
    // by 858.
    source.editorWidth = 1500;
    source.editorHeight = 858;
    source.showTooltips = false;
    const auto blob = stateOf (source);

    TamsioProcessor processor;
    makeEverythingNonDefault (processor);
    // Makes sure there is something to clear, as the later check would otherwise pass for a
    // processor without any history.
    ASSERT_TRUE (processor.undoManager.canUndo());
    // Attached after the preparation above, which moves parameters itself. The count thus covers
    // the restore and the flush that follows it.
    testing_support::HostStateChangeCounter host (processor);

    restore (processor, blob);
    // Flushes pending parameter values into the tree, so that a change left over from the restore
    // would show up as an undo step before canUndo is asked.
    processor.valueTreeState.copyState();

    EXPECT_EQ (processor.editorWidth, 1140);
    EXPECT_EQ (processor.editorHeight, 652);
    EXPECT_TRUE (processor.showTooltips);
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_EQ (host.count, 0);
}

TEST (PluginState, AValueOutsideItsRangeIsClampedWithoutLeavingAnUndoStep)
{
    TamsioProcessor source;
    auto xml = xmlOf (stateOf (source));
    // 400 Hz lies above the upper limit of 150. The mode 2.6 lies between two choices and must
    // become the nearest index, 3.
    xml->getChildByAttribute ("id", "eqHpfHz")->setAttribute ("value", 400.0);
    xml->getChildByAttribute ("id", "levelMode")->setAttribute ("value", 2.6);

    TamsioProcessor processor;
    restore (processor, blobOf (*xml));
    processor.valueTreeState.copyState();

    EXPECT_EQ (testing_support::parameterValue (processor, "eqHpfHz"), 150.0f);
    EXPECT_EQ (testing_support::parameterValue (processor, "levelMode"), 3.0f);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST (PluginState, AMalformedBlobChangesNothing)
{
    TamsioProcessor reference;
    const auto valid = stateOf (reference);
    const auto* validBytes = static_cast<const char*> (valid.getData());
    // Leaves out the eight header bytes and the closing zero, so the text can be edited and
    // wrapped again with a new length.
    const auto validText = juce::String::fromUTF8 (validBytes + 8, static_cast<int> (valid.getSize() - 9));

    // The byte C3 announces a two-byte character, but 28 is an opening bracket and cannot be its
    // second byte. The array's size includes the closing zero, hence the minus one where the
    // length is given below.
    const char invalidUtf8[] = "<PARAMETERS currentPresetName=\"\xC3\x28\"/>";
    // Twelve characters repeated 100000 times, 1.2 million in all, with no closing tags.
    const auto deep = juce::String::repeatedString ("<PARAMETERS>", 100000);

    struct Case { const char* what; juce::MemoryBlock blob; };
    // The header cases change one thing each and keep the valid text, so the header alone must
    // lead to the refusal. The marker differs by 1 in its lowest byte, and 0xffffffff read as a
    // signed number is -1. Eight bytes are a complete header with no text behind it.
    const Case cases[] = {
        { "empty", juce::MemoryBlock() },
        { "exactly eight bytes", juce::MemoryBlock (validBytes, 8) },
        { "another magic number", rawBlob (0x21324357, static_cast<juce::uint32> (valid.getSize() - 9), validBytes + 8, valid.getSize() - 8) },
        { "a zero length", rawBlob (0x21324356, 0, validBytes + 8, valid.getSize() - 8) },
        { "a negative length", rawBlob (0x21324356, 0xffffffffu, validBytes + 8, valid.getSize() - 8) },
        { "text that is not XML", blobOfText ("not a state at all") },
        { "another root", blobOfText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OTHER currentPresetName=\"x\"/>") },
        { "invalid UTF-8", rawBlob (0x21324356, sizeof (invalidUtf8) - 1, invalidUtf8, sizeof (invalidUtf8)) },
        // The framework's parser expands this entity into itself until the stack runs out.
        { "a document type definition", blobOfText ("<?xml version=\"1.0\"?> <!DOCTYPE a [<!ENTITY b \"&xb;\">]> <PARAMETERS currentPresetName=\"&b;\"/>") },
        // The parser recurses once per level; this ran out of stack.
        { "elements nested 100000 deep", blobOfText (deep) },
        { "a parameter value that is not a number", blobOfText (validText.replace ("id=\"eqHpfHz\" value=\"80.0\"", "id=\"eqHpfHz\" value=\"nan\"")) },
    };

    // The last case is made by replacing this exact text. If numbers were ever written
    // differently, the replacement would find nothing and the case would hold a valid blob, so the
    // test stops here instead.
    ASSERT_TRUE (validText.contains ("id=\"eqHpfHz\" value=\"80.0\""));
    for (const auto& c : cases)
    {
        TamsioProcessor processor;
        makeEverythingNonDefault (processor);
        const Snapshot before (processor);
        testing_support::HostStateChangeCounter host (processor);

        restore (processor, c.blob);

        // Compares the whole state, the history and the display at once. A restore that applied
        // part of a blob before refusing the rest would fail here.
        EXPECT_TRUE (Snapshot (processor) == before) << c.what;
        EXPECT_EQ (processor.currentPresetName, "Booth B") << c.what;
        EXPECT_EQ (host.count, 0) << c.what;
    }
}

TEST (PluginState, ALengthBeyondTheDataReadsTheTextThatIsThere)
{
    TamsioProcessor source;
    source.currentPresetName = "Long";
    auto blob = stateOf (source);
    // The largest positive 32-bit number. It overwrites the length field, bytes 4 to 7, and leaves
    // the text as it was, so the reader has to limit itself to the bytes it was given.
    const juce::uint32 huge = 0x7fffffff;
    blob.copyFrom (&huge, 4, 4);

    TamsioProcessor processor;
    restore (processor, blob);
    EXPECT_EQ (processor.currentPresetName, "Long");
}

TEST (PluginState, OnlyAProfileOfExactlyOneProfilesBytesWithUsableValuesIsInstalled)
{
    // The three unusable values sit at different places, the negative one at the very last index,
    // so checking just the start of a profile would not be enough.
    auto withNaN = sampleProfile();
    withNaN[100] = std::numeric_limits<float>::quiet_NaN();
    auto withInfinity = sampleProfile();
    withInfinity[7] = std::numeric_limits<float>::infinity();
    auto negative = sampleProfile();
    negative[2047] = -1.0f;
    // Twice the values of the profile that is already installed, so the final check can tell a
    // newly installed profile from one that stayed.
    const auto good = profileText (sampleProfile (2.0f));
    // The encoded characters without count and dot. Put behind another count they make a text in
    // which just the count is wrong.
    const auto characters = good.fromFirstOccurrenceOf (".", false, false);

    struct Case { const char* what; juce::String text; };
    // The count has to be written exactly as "8192": a leading zero gives the same number and is
    // still refused. One value short or one more means 8188 or 8196 bytes, each consistent with
    // its own count but not the size of a profile.
    const Case cases[] = {
        // The framework's decoder would allocate 2 GB here, and throw for "-1.".
        { "a count of two thousand million", "2000000000." + characters },
        { "a negative count", "-1." + characters },
        { "a count beyond 32 bits", "99999999999999999999." + characters },
        { "one value short", profileText (std::vector<float> (profileSize - 1, 1.0f)) },
        { "one value more", profileText (std::vector<float> (profileSize + 1, 1.0f)) },
        { "a count with a leading zero", "0" + good },
        { "no count", "." + characters },
        { "no dot", "8192" },
        { "empty", "" },
        { "fewer than four bytes", "3.ABCD" },
        { "a NaN value", profileText (withNaN) },
        { "an infinite value", profileText (withInfinity) },
        { "a negative value", profileText (negative) },
    };

    for (const auto& c : cases)
    {
        TamsioProcessor processor;
        makeEverythingNonDefault (processor);
        // Saved before the restore and compared after it, since the learn state alone would also
        // be 2 if a different profile had been put in.
        const auto installedText = xmlOf (stateOf (processor))->getStringAttribute ("noiseProfile");

        auto blob = blobWithProfileText (c.text);
        restore (processor, blob);

        // The rest of the state applies; the profile in place stays.
        EXPECT_EQ (processor.currentPresetName, "INIT - Default") << c.what;
        EXPECT_EQ (processor.noiseLearnState, 2) << c.what;
        EXPECT_TRUE (processor.meterReadings.hasNoiseProfile) << c.what;
        EXPECT_EQ (xmlOf (stateOf (processor))->getStringAttribute ("noiseProfile"), installedText) << c.what;
    }

    // The counterpart to the cases above: a well-formed profile does replace the one in place,
    // which shows that the refusals come from the texts and not from a profile being present.
    TamsioProcessor processor;
    makeEverythingNonDefault (processor);
    restore (processor, blobWithProfileText (good));
    EXPECT_EQ (xmlOf (stateOf (processor))->getStringAttribute ("noiseProfile"), good);
}
