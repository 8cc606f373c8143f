#include "engine/ParameterSet.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

// The de-click stage inside the chain: its delay in the reported latency, and
// the click counter and flag as the chain publishes them.
namespace
{
    constexpr int blockSize = 256;

    // Quiet noise with clicks every 100 ms, the first after 50 ms.
    std::vector<float> noiseWithClicks (int numClicks)
    {
        const int n = 4800 * (numClicks + 1);
        auto signal = testing_support::whiteNoise (n, 0.003f, 9);
        for (int k = 0; k < numClicks; ++k)
            signal[static_cast<size_t> (2400 + 4800 * k)] += 0.2f;
        return signal;
    }

    int publishedCount (testing_support::ProcessorHarness& harness)
    {
        return harness.processor.meterReadings.clickCount.load();
    }

    // As the editor takes it: read and cleared.
    bool takePublishedFlag (testing_support::ProcessorHarness& harness)
    {
        return harness.processor.readMeterReadings().clickFlag;
    }
}

TEST (DeClickChain, CountAndFlagFollowTheRepairedClicks)
{
    testing_support::ProcessorHarness harness (2);

    harness.runMono (noiseWithClicks (3), blockSize);
    EXPECT_EQ (publishedCount (harness), 3);
    EXPECT_TRUE (takePublishedFlag (harness));

    harness.runMono (noiseWithClicks (0), blockSize);
    EXPECT_EQ (publishedCount (harness), 3);
    EXPECT_FALSE (takePublishedFlag (harness)) << "no new click since the flag was taken";

    harness.setParameter (ParamIds::declickOn, 0.0f);
    harness.runMono (noiseWithClicks (3), blockSize);
    EXPECT_EQ (publishedCount (harness), 3) << "off, nothing is repaired or counted";
    EXPECT_FALSE (takePublishedFlag (harness));
}

// The master switch holds the flag back but never the count.
TEST (DeClickChain, MasterOffHoldsTheFlagUntilItIsOnAgain)
{
    testing_support::ProcessorHarness harness (1);
    harness.setParameter (ParamIds::masterActive, 0.0f);

    harness.runMono (noiseWithClicks (2), blockSize);
    EXPECT_EQ (publishedCount (harness), 2);
    EXPECT_FALSE (takePublishedFlag (harness));

    harness.setParameter (ParamIds::masterActive, 1.0f);
    harness.runMono (noiseWithClicks (0), blockSize);
    EXPECT_TRUE (takePublishedFlag (harness)) << "the click repaired while the master was off";
    EXPECT_EQ (publishedCount (harness), 2);
}

TEST (DeClickChain, OnlyAProcessorResetClearsTheCount)
{
    testing_support::ProcessorHarness harness (2);
    harness.playHead.answers = true;

    harness.runMono (noiseWithClicks (2), blockSize);
    ASSERT_EQ (publishedCount (harness), 2);

    harness.playHead.playing = true; // a transport start resets the processing state
    harness.runMono (noiseWithClicks (1), blockSize);
    EXPECT_EQ (publishedCount (harness), 3);

    harness.processor.reset();
    harness.runMono (noiseWithClicks (0), blockSize);
    EXPECT_EQ (publishedCount (harness), 0);
}

// With every other stage off the chain is the de-clicker plus delay lines:
// on or off, and with the master on or off, the output is the input delayed
// by exactly the reported latency.
TEST (DeClickChain, ReportedLatencyIsTheDelayOfTheWholeChain)
{
    testing_support::ProcessorHarness harness (2);
    harness.switchStagesOff();
    harness.prepare (48000.0, 512);

    const int latency = harness.processor.getLatencySamples();
    EXPECT_GE (latency, 352);

    constexpr int second = 48000;
    auto input = testing_support::sine (210.0, 48000.0, 3 * second, 0.25f);
    const auto noise = testing_support::whiteNoise (3 * second, 0.003f, 2);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] += noise[i];

    std::vector<float> output;
    for (const auto& [declickOn, masterOn] : { std::pair { true, true }, std::pair { false, true },
                                               std::pair { true, false }, std::pair { true, true } })
    {
        harness.setParameter (ParamIds::declickOn, declickOn ? 1.0f : 0.0f);
        harness.setParameter (ParamIds::masterActive, masterOn ? 1.0f : 0.0f);
        const auto quarter = std::vector<float> (input.begin() + static_cast<long> (output.size()),
                                                 input.begin() + static_cast<long> (output.size() + input.size() / 4));
        const auto out = harness.runMono (quarter, 480).front();
        output.insert (output.end(), out.begin(), out.end());
    }

    float largestError = 0.0f;
    for (size_t i = static_cast<size_t> (second / 2); i < output.size(); ++i)
        largestError = std::max (largestError, std::abs (output[i] - input[i - static_cast<size_t> (latency)]));
    EXPECT_LT (largestError, 1.0e-4f);
}
