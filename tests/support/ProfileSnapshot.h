/*
 * Copies what a processor shows and would store of its noise profile into a plain value, so that a
 * test can take one before an operation and one after it and compare them. The stored part comes
 * through ProcessorTestAccess, the rest from the processor's public side.
 */
#pragma once

#include "tests/support/ProcessorTestAccess.h"

#include <array>
#include <vector>

namespace testing_support
{
    // Everything a profile install may change, to show that a refused one
    // changed nothing.
    struct ProfileSnapshot
    {
        int learnState = 0;
        bool hasNoiseProfile = false;
        float profileNoiseDb = 0.0f;
        std::array<float, 48> display {};
        bool storedPresent = false;
        std::array<float, 2048> storedValues {};

        // The fields are read one after another, so nothing else may change the profile during the
        // call if they are to belong together.
        static ProfileSnapshot of (TamsioProcessor& processor)
        {
            ProfileSnapshot snapshot;
            snapshot.learnState = processor.noiseLearnState.load();
            snapshot.hasNoiseProfile = processor.meterReadings.hasNoiseProfile.load();
            snapshot.profileNoiseDb = processor.profileNoiseDb.load();
            snapshot.display = processor.getNoiseProfileDisplay();
            const auto stored = ProcessorTestAccess::profileForState (processor);
            snapshot.storedPresent = stored.present;
            snapshot.storedValues = stored.values;
            return snapshot;
        }

        bool operator== (const ProfileSnapshot& other) const
        {
            // Floats are compared exactly, so a value that was merely recomputed with another
            // rounding counts as a change.
            return learnState == other.learnState && hasNoiseProfile == other.hasNoiseProfile
                   && profileNoiseDb == other.profileNoiseDb && display == other.display
                   && storedPresent == other.storedPresent && storedValues == other.storedValues;
        }
    };
}
