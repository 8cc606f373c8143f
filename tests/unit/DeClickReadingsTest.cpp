/*
 * Drives the processor with noise holding a known number of clicks and reads back the published
 * click count and flag. The count is a running total, while the flag reports news since it was
 * last taken, so the order of runs and reads within a test matters. Each test keeps one harness
 * throughout, because its later steps depend on what earlier ones left behind.
 */
#include "engine/ParameterSet.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

// The click counter and flag as the chain publishes them.
namespace
{
    constexpr int blockSize = 256;

    // Quiet noise with clicks every 100 ms, the first after 50 ms.
    std::vector<float> noiseWithClicks (int numClicks)
    {
        // One extra period leaves 7200 samples after the last click, so it gets through the
        // chain's delay within the same run. Three clicks give 19200 samples with clicks at 2400,
        // 7200 and 12000.
        const int n = 4800 * (numClicks + 1);
        auto signal = testing_support::whiteNoise (n, 0.003f, 9);
        for (int k = 0; k < numClicks; ++k)
            signal[static_cast<size_t> (2400 + 4800 * k)] += 0.2f;
        return signal;
    }

    int publishedCount (const testing_support::ProcessorHarness& harness)
    {
        return harness.processor.meterReadings.clickCount.load();
    }

    bool takePublishedFlag (testing_support::ProcessorHarness& harness)
    {
        // Reads and clears in one atomic step, so a click flagged in between cannot be lost.
        return harness.processor.meterReadings.clickFlag.exchange (false);
    }
}

TEST (DeClickReadings, CountAndFlagFollowTheRepairedClicks)
{
    testing_support::ProcessorHarness harness (2);

    harness.runMono (noiseWithClicks (3), blockSize);
    EXPECT_EQ (publishedCount (harness), 3);
    EXPECT_TRUE (takePublishedFlag (harness));

    harness.runMono (noiseWithClicks (0), blockSize);
    // Still 3: a run without clicks adds nothing to the total and doesn't restart it.
    EXPECT_EQ (publishedCount (harness), 3);
    EXPECT_FALSE (takePublishedFlag (harness)) << "no new click since the flag was taken";

    harness.setParameter (ParamIds::declickOn, 0.0f);
    harness.runMono (noiseWithClicks (3), blockSize);
    EXPECT_EQ (publishedCount (harness), 3) << "off, nothing is repaired or counted";
    EXPECT_FALSE (takePublishedFlag (harness));
}

// The master switch holds the flag back but never the count.
TEST (DeClickReadings, MasterOffHoldsTheFlagUntilItIsOnAgain)
{
    testing_support::ProcessorHarness harness (1);
    // Set before any audio runs, so both clicks arrive while the master is off.
    harness.setParameter (ParamIds::masterActive, 0.0f);

    harness.runMono (noiseWithClicks (2), blockSize);
    EXPECT_EQ (publishedCount (harness), 2);
    EXPECT_FALSE (takePublishedFlag (harness));

    harness.setParameter (ParamIds::masterActive, 1.0f);
    harness.runMono (noiseWithClicks (0), blockSize);
    EXPECT_TRUE (takePublishedFlag (harness)) << "the click repaired while the master was off";
    EXPECT_EQ (publishedCount (harness), 2);
}

TEST (DeClickReadings, OnlyAProcessorResetClearsTheCount)
{
    testing_support::ProcessorHarness harness (2);
    harness.playHead.answers = true;

    harness.runMono (noiseWithClicks (2), blockSize);
    // Stops here on failure, since the totals expected below build on these two.
    ASSERT_EQ (publishedCount (harness), 2);

    harness.playHead.playing = true; // a transport start resets the processing state
    harness.runMono (noiseWithClicks (1), blockSize);
    // 2 + 1: the total survives the transport start, and the new click is added to it.
    EXPECT_EQ (publishedCount (harness), 3);

    harness.processor.reset();
    harness.runMono (noiseWithClicks (0), blockSize);
    EXPECT_EQ (publishedCount (harness), 0);
}
