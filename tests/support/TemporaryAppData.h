#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace testing_support
{
    // Points the per-user application-data folder (XDG_CONFIG_HOME on Linux)
    // at a throw-away folder for the life of a test process, so settings and
    // presets never touch the user's own.
    class TemporaryAppData
    {
    public:
        TemporaryAppData()
        {
            folder.createDirectory();
            setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~TemporaryAppData() { folder.deleteRecursively(); }

        const juce::File folder = juce::File::createTempFile ("tamsio-appdata");
    };
}
