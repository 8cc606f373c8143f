/*
 * Tests how the processor keeps the editor's size and the tooltip switch in a small JSON file.
 * Constructing a processor reads the file and saveUiSettings() writes it, so a test puts a file in
 * place or saves one, then builds a new instance and looks at its fields. The file sits in one
 * folder shared by the tests, which the fixture removes before and after each of them.
 */
#include "engine/TamsioProcessor.h"
#include "engine/UserFolders.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
    juce::File productFolder()
    {
        return UserFolders::product();
    }

    // Removing the folder before a test as well as after it covers a run that was cut short and
    // left files behind.
    class UiSettings : public ::testing::Test
    {
    protected:
        void SetUp() override { testing_support::removeProductFolder(); }
        void TearDown() override { testing_support::removeProductFolder(); }
    };
}

TEST_F (UiSettings, TheTestRunWritesOnlyIntoAThrowAwayFolder)
{
    EXPECT_TRUE (productFolder().isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)))
        << productFolder().getFullPathName();
}

TEST_F (UiSettings, TheFileIsInTheProductFolderWhichReadingCreates)
{
    ASSERT_FALSE (productFolder().exists());

    // The folder was absent a moment ago, so its creation is the constructor's doing.
    TamsioProcessor processor;

    EXPECT_TRUE (productFolder().isDirectory());
    EXPECT_EQ (TamsioProcessor::getUiSettingsFile(), productFolder().getChildFile ("ui_settings.json"));
    EXPECT_EQ (processor.editorWidth, 1140);
    EXPECT_EQ (processor.editorHeight, 652);
    EXPECT_TRUE (processor.showTooltips);
}

TEST_F (UiSettings, TheConstructorReadsTheFileByItsRules)
{
    struct Case { const char* what; const char* content; int width; int height; bool tips; };
    // Width and height count as a pair: if one is absent or out of range, both fall back to 1140 x
    // 652, while showTooltips is read by itself. The upper limits belong to the range, so 1680 x
    // 960 is kept and 1681 x 960 is not. Text that does not parse as an object leaves the
    // defaults.
    const Case cases[] = {
        { "the largest size", R"({"editorWidth": 1680, "editorHeight": 960})", 1680, 960, true },
        { "a width beyond the range", R"({"editorWidth": 1681, "editorHeight": 960})", 1140, 652, true },
        { "a height below the range", R"({"editorWidth": 1000, "editorHeight": 537})", 1140, 652, true },
        { "only the width", R"({"editorWidth": 1200})", 1140, 652, true },
        { "only the hover tips", R"({"showTooltips": false})", 1140, 652, false },
        { "a pair off the aspect ratio", R"({"editorWidth": 940, "editorHeight": 960})", 940, 960, true },
        { "everything", R"({"editorWidth": 1500, "editorHeight": 858, "showTooltips": false})", 1500, 858, false },
        { "the framework's conversions", R"({"editorWidth": 1300.7, "editorHeight": "700", "showTooltips": 0})", 1300, 700, false },
        { "a JSON array", "[1140, 652, false]", 1140, 652, true },
        { "an empty file", "", 1140, 652, true },
        { "text that is not JSON", "editorWidth=1500", 1140, 652, true },
        { "a truncated object", R"({"editorWidth": 1500, "editorHeight": 85)", 1140, 652, true },
    };

    for (const auto& c : cases)
    {
        testing_support::removeProductFolder();
        // The folder has just been removed and the write needs it to exist.
        productFolder().createDirectory();
        productFolder().getChildFile ("ui_settings.json").replaceWithText (c.content);

        TamsioProcessor processor;

        EXPECT_EQ (processor.editorWidth, c.width) << c.what;
        EXPECT_EQ (processor.editorHeight, c.height) << c.what;
        EXPECT_EQ (processor.showTooltips, c.tips) << c.what;
    }
}

TEST_F (UiSettings, AFolderInPlaceOfTheFileIsIgnored)
{
    productFolder().getChildFile ("ui_settings.json").createDirectory();

    TamsioProcessor processor;
    processor.editorWidth = 1500;
    // Must fail without replacing the folder, and without passing 1500 on to the next instance.
    processor.saveUiSettings();

    EXPECT_TRUE (TamsioProcessor::getUiSettingsFile().isDirectory());
    EXPECT_EQ (TamsioProcessor().editorWidth, 1140);
}

TEST_F (UiSettings, TheDefaultsAreWrittenAsExactlyOneLine)
{
    TamsioProcessor processor;
    processor.saveUiSettings();

    juce::MemoryBlock written;
    ASSERT_TRUE (TamsioProcessor::getUiSettingsFile().loadFileAsData (written));
    EXPECT_EQ (written.toString(), R"({"editorWidth": 1140, "editorHeight": 652, "showTooltips": true})");
    // Catches bytes the string comparison can miss, such as a zero at the end.
    EXPECT_EQ (written.getSize(), std::strlen (R"({"editorWidth": 1140, "editorHeight": 652, "showTooltips": true})"));

    // Nothing but the file is left behind by the write.
    EXPECT_EQ (productFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (UiSettings, WhatIsSavedIsReadBackByTheNextInstance)
{
    {
        // Scoped so that this instance is gone before the next one reads, which leaves the file as
        // the one way for the values to travel.
        TamsioProcessor processor;
        processor.editorWidth = 1320;
        processor.editorHeight = 755;
        processor.showTooltips = false;
        processor.saveUiSettings();
    }

    EXPECT_EQ (TamsioProcessor::getUiSettingsFile().loadFileAsString(),
               R"({"editorWidth": 1320, "editorHeight": 755, "showTooltips": false})");

    TamsioProcessor next;
    EXPECT_EQ (next.editorWidth, 1320);
    EXPECT_EQ (next.editorHeight, 755);
    EXPECT_FALSE (next.showTooltips);
}
