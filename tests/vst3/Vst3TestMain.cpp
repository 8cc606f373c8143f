/*
 * Runs the registered GoogleTest tests inside one JUCE session.
 */
#include "tests/support/TemporaryAppData.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    testing_support::TemporaryAppData appData;
    // Destroyed before appData, so JUCE shuts down first.
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
