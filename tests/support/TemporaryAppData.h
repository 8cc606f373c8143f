#pragma once

#include "engine/UserFolders.h"

#include <cstdlib>

namespace testing_support
{
    // Sets an environment variable of this process, where the framework and
    // every loaded module read it.
    inline void setEnvironmentVariable (const char* name, const char* value)
    {
       #ifdef _WIN32
        _putenv_s (name, value);
       #else
        setenv (name, value, 1);
       #endif
    }

    // Points the per-user application-data folder at a throw-away folder for
    // the life of a process, so settings and presets never touch the user's
    // own. The home folder moves into it too: a deleted preset goes to the
    // trash, which the framework finds under the home folder.
    class TemporaryAppData
    {
    public:
        TemporaryAppData()
        {
            applicationData.createDirectory();
            setEnvironmentVariable (UserFolders::applicationDataVariable,
                                    applicationData.getFullPathName().toRawUTF8());
           #ifndef _WIN32
            home.createDirectory();
            setEnvironmentVariable ("HOME", home.getFullPathName().toRawUTF8());
           #endif
        }

        ~TemporaryAppData()
        {
            applicationData.deleteRecursively();
            home.deleteRecursively();
        }

        const juce::File applicationData = juce::File::createTempFile ("tamsio-appdata");
        const juce::File home = juce::File::createTempFile ("tamsio-home");
    };

    // Moves the application-data folder for one scope and puts it back.
    class MovedApplicationData
    {
    public:
        explicit MovedApplicationData (const juce::String& value)
        {
            setEnvironmentVariable (UserFolders::applicationDataVariable, value.toRawUTF8());
        }

        ~MovedApplicationData()
        {
            setEnvironmentVariable (UserFolders::applicationDataVariable, previous.getFullPathName().toRawUTF8());
        }

        const juce::File previous = UserFolders::applicationData();
    };
}
