/*
 * Runs all tests inside JUCE's GUI scope, with the configuration folder redirected beforehand to a
 * temporary one, deleted once that scope has closed.
 */
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    auto appData = juce::File::createTempFile ("tamsio-appdata");
    appData.createDirectory();
    setenv ("XDG_CONFIG_HOME", appData.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    appData.deleteRecursively();
    return result;
}
