#include "engine/TamsioProcessor.h"
#include "engine/UserFolders.h"
#include "tests/support/TemporaryAppData.h"

#include <gtest/gtest.h>

using testing_support::MovedApplicationData;

TEST (UserFolders, EveryPerUserFileFollowsTheApplicationDataFolder)
{
    const juce::TemporaryFile folder;
    MovedApplicationData moved (folder.getFile().getFullPathName());
    const auto root = folder.getFile();

    EXPECT_EQ (UserFolders::applicationData(), root);
    EXPECT_EQ (TamsioProcessor::getPresetsFolder(), root.getChildFile ("Tamsio").getChildFile ("Presets"));
    EXPECT_EQ (TamsioProcessor::getUiSettingsFile(), root.getChildFile ("Tamsio").getChildFile ("ui_settings.json"));
    EXPECT_EQ (UserFolders::updateCheck(), root.getChildFile ("Orlenby").getChildFile ("Tamsio"));
    EXPECT_TRUE (root.getChildFile ("Tamsio").getChildFile ("Presets").isDirectory());
    root.deleteRecursively();
}

TEST (UserFolders, ARelativeFolderFallsBackToTheFrameworksOwn)
{
    MovedApplicationData moved ("relative/folder");
    EXPECT_EQ (UserFolders::applicationData(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}
