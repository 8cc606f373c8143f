#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace testing_support
{
    // Points the per-user application-data folder at a throw-away folder for
    // the life of a process, so settings and presets never touch the user's
    // own. JUCE on Linux takes that folder from the home folder (~/.config)
    // and ignores XDG_CONFIG_HOME, so the home folder moves too.
    class TemporaryAppData
    {
    public:
        TemporaryAppData()
        {
            applicationData.createDirectory();
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_CONFIG_HOME", applicationData.getFullPathName().toRawUTF8(), 1);
        }

        ~TemporaryAppData() { home.deleteRecursively(); }

        const juce::File home = juce::File::createTempFile ("tamsio-home");
        const juce::File applicationData = home.getChildFile (".config");
    };
}
