#include "engine/TamsioProcessor.h"
#include "engine/UserFolders.h"
#include "tests/support/TemporaryAppData.h"

#include <gtest/gtest.h>

namespace
{
    // Moves the application-data folder for one test and puts it back.
    class MovedApplicationData
    {
    public:
        explicit MovedApplicationData (const juce::String& value)
        {
            testing_support::setEnvironmentVariable (UserFolders::applicationDataVariable, value.toRawUTF8());
        }

        ~MovedApplicationData()
        {
            testing_support::setEnvironmentVariable (UserFolders::applicationDataVariable,
                                                     previous.getFullPathName().toRawUTF8());
        }

        const juce::File previous = UserFolders::applicationData();
    };
}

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
