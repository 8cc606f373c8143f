/*
 * Derives each path from applicationData(), so moving that one folder moves the others; building a
 * path creates nothing on disk until existing() is called.
 */
#include "engine/UserFolders.h"

namespace
{
    constexpr const char* productFolderName = "Tamsio";
    constexpr const char* makerFolderName = "Orlenby";
}

juce::File UserFolders::applicationData()
{
   #if TAMSIO_APPLICATION_DATA_FROM_ENVIRONMENT
    const auto moved = juce::SystemStats::getEnvironmentVariable (applicationDataVariable, {});
    // An unset or relative value fails this test and falls through to the framework's folder.
    if (juce::File::isAbsolutePath (moved))
        return juce::File (moved);
   #endif
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File UserFolders::product()
{
    return applicationData().getChildFile (productFolderName);
}

juce::File UserFolders::updateCheck()
{
    return applicationData().getChildFile (makerFolderName).getChildFile (productFolderName);
}

juce::File UserFolders::existing (const juce::File& folder)
{
    if (! folder.exists())
        folder.createDirectory();
    return folder;
}
