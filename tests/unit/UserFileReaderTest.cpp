#include "editor/update/LastCheckFile.h"
#include "editor/update/UpdateChecker.h"
#include "engine/BoundedJson.h"
#include "engine/TamsioProcessor.h"
#include "engine/UserFileReader.h"
#include "tests/support/DamagedUserFile.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

using testing_support::damagedUserFiles;
using testing_support::stateOf;

namespace
{
    class UserFiles : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            testing_support::removeProductFolder();
            folder.createDirectory();
        }

        void TearDown() override
        {
            folder.deleteRecursively();
            testing_support::removeProductFolder();
        }

        // Clears what a case left at the path, whatever it was.
        static void remove (const juce::File& file)
        {
            if (file.isSymbolicLink() || ! file.isDirectory())
                file.deleteFile();
            else
                file.deleteRecursively();
        }

        const juce::File folder = juce::File::createTempFile ("tamsio-user-files");
    };
}

TEST_F (UserFiles, ARegularFileOfAtMostTheLimitIsReadWholeAlsoThroughALink)
{
    const auto file = folder.getChildFile ("content");
    const auto link = folder.getChildFile ("link");

    struct Case { size_t bytes; size_t limit; bool read; const char* why; };
    const Case cases[] = {
        { 100, 100, true, "exactly the limit" },
        { 101, 100, false, "one byte more than the limit" },
        { 0, 100, true, "an empty file is read as empty" },
        { 70000, 65536, false, "far more" },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock content (c.bytes);
        for (size_t i = 0; i < c.bytes; ++i)
            static_cast<char*> (content.getData())[i] = static_cast<char> ('a' + i % 26);
        // The framework's replaceWithData deletes the file for no data.
        file.deleteFile();
        ASSERT_TRUE (file.create().wasOk());
        ASSERT_TRUE (file.appendData (content.getData(), content.getSize()));

        for (const auto& reached : { file, link })
        {
            if (reached == link && ! file.createSymbolicLink (link, true))
                continue;  // no links on this platform

            const auto read = UserFileReader::read (reached, c.limit);
            ASSERT_EQ (read.has_value(), c.read) << c.why;
            if (read)
            {
                EXPECT_EQ (*read, content) << c.why;
            }
        }
        remove (link);
    }
}

TEST_F (UserFiles, AnythingButASmallRegularFileIsRefusedWithoutBlocking)
{
    const auto file = folder.getChildFile ("damaged");
    for (const auto& damage : damagedUserFiles())
    {
        remove (file);
        if (! damage.make (file))
            continue;

        EXPECT_FALSE (UserFileReader::read (file, 64 * 1024).has_value()) << damage.what;
        EXPECT_FALSE (UserFileReader::readText (file, 64 * 1024).has_value()) << damage.what;
    }
    remove (file);
    EXPECT_FALSE (UserFileReader::read (file, 64 * 1024).has_value()) << "a missing file";
    EXPECT_FALSE (UserFileReader::read (juce::File(), 64 * 1024).has_value()) << "an empty path";
}

// Each reader of a per-user or chosen file treats a damaged one as missing.
TEST_F (UserFiles, EveryReaderTakesADamagedFileAsMissing)
{
    for (const auto& damage : damagedUserFiles())
    {
        const auto settings = TamsioProcessor::getUiSettingsFile();
        remove (settings);
        if (! damage.make (settings))
            continue;
        TamsioProcessor processor;
        EXPECT_EQ (processor.editorWidth, 1140) << damage.what;
        EXPECT_EQ (processor.editorHeight, 652) << damage.what;
        EXPECT_TRUE (processor.showTooltips) << damage.what;
        remove (settings);

        const auto before = stateOf (processor);
        const auto profile = folder.getChildFile ("room.tsnoise");
        remove (profile);
        ASSERT_TRUE (damage.make (profile));
        EXPECT_FALSE (processor.loadNoiseProfileFile (profile)) << damage.what;
        remove (profile);

        const auto preset = TamsioProcessor::getPresetsFolder().getChildFile ("Damaged.tspreset");
        remove (preset);
        ASSERT_TRUE (damage.make (preset));
        processor.loadUserPreset ("Damaged");
        EXPECT_EQ (stateOf (processor), before) << damage.what;
        EXPECT_NE (processor.currentPresetName, "Damaged") << damage.what;
        remove (preset);

        const auto record = UpdateChecker::getLastCheckFile();
        remove (record);
        ASSERT_TRUE (damage.make (record));
        EXPECT_FALSE (LastCheckFile::recordsRecentCheck (record, juce::Time::currentTimeMillis())) << damage.what;
        remove (record);
    }
}

TEST (BoundedJson, NestingPastSixteenLevelsIsRefusedBeforeParsing)
{
    const auto nested = [] (int levels, const juce::String& inside = "0")
    {
        return juce::String::repeatedString ("[", levels) + inside + juce::String::repeatedString ("]", levels);
    };

    struct Case { juce::String text; bool parsed; const char* why; };
    const Case cases[] = {
        { nested (16), true, "sixteen levels" },
        { nested (17), false, "seventeen levels" },
        { "{\"a\": " + nested (15) + "}", true, "an object around fifteen arrays" },
        { "{\"a\": " + nested (16) + "}", false, "an object around sixteen arrays" },
        { nested (1, "\"" + juce::String::repeatedString ("[", 100) + "\""), true, "brackets inside a string" },
        { nested (1, "\"\\\"" + juce::String::repeatedString ("[", 100) + "\""), true, "after an escaped quote" },
        { nested (1, "'\"', " + nested (100000)), false, "a double quote inside a single-quoted string hides nothing" },
        { nested (100000), false, "deep enough to exhaust the stack" },
        { "{\"editorWidth\": 1140", false, "not JSON" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (! BoundedJson::parse (c.text).isVoid(), c.parsed) << c.why;
}
