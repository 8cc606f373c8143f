/*
 * Feeds the same blocks to the loudness meter and to a reference meter and bounds how far their
 * powers drift apart in dB. The helper prepares both at one rate and returns the worst difference,
 * which the test compares with the shared tolerance for each case in mono and stereo.
 */
#include "engine/dsp/LoudnessMeter.h"
#include "tests/support/ReferenceLoudnessMeter.h"
#include "tests/support/SameOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    using namespace testing_support;

    // Largest difference in dB of the three powers after any block.
    double largestReadingDifferenceDb (const Channels& signal, int numChannels, double rate, int blockSize)
    {
        LoudnessMeter meter;
        meter.prepare (rate);
        ReferenceLoudnessMeter reference (rate);

        double largest = 0.0;
        const int length = static_cast<int> (signal[0].size());
        for (int start = 0; start < length; start += blockSize)
        {
            // The last block is shorter when the length is no multiple of the block size: 1000
            // samples in blocks of 512 give 512, then 488.
            const int n = std::min (blockSize, length - start);
            juce::AudioBuffer<float> block (numChannels, n);
            for (int c = 0; c < numChannels; ++c)
                block.copyFrom (c, 0, signal[static_cast<size_t> (c)].data() + start, n);
            // Comparing after each block catches a difference that would have decayed by the end.
            meter.process (block);
            reference.process (block);

            for (const auto& [power, expected] : { std::pair { meter.shortPower, reference.shortPower },
                                                   std::pair { meter.kPower, reference.kPower },
                                                   std::pair { meter.floorPower, reference.floorPower } })
                largest = std::max (largest, std::abs (powerDb (power) - powerDb (expected)));
        }
        return largest;
    }
}

TEST (LoudnessMeterReference, FasterFormReadsWhatTheFirstFormReads)
{
    forEachSameOutputCase ({ 1, 2 }, [] (const SameOutputCase& c)
    {
        EXPECT_LE (largestReadingDifferenceDb (c.input, c.numChannels(), c.sampleRate, c.blockSize), sameReadingToleranceDb) << c.describe();
    });
}
