#pragma once

#include <juce_core/juce_core.h>

// The per-user folders every instance of both modules shares: the settings and
// presets in the product folder, the update check's time in the maker's.
// They all hang off one application-data folder, the framework's (on Windows
// the roaming one). A build with the tests lets the environment variable
// TAMSIO_APPLICATION_DATA move that folder, so a test run on any platform
// writes only into a throw-away folder and never into the user's own.
struct UserFolders
{
    static constexpr const char* applicationDataVariable = "TAMSIO_APPLICATION_DATA";

    static juce::File applicationData();
    static juce::File product();        // <application data>/Tamsio
    static juce::File updateCheck();    // <application data>/Orlenby/Tamsio

    // The folder, created (with any missing parent) when it is missing; one
    // that cannot be created makes the file operations in it fail quietly.
    static juce::File existing (const juce::File& folder);
};
