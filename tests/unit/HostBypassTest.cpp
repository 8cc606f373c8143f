/*
 * Sends audio through a complete processor, then through the host's bypass on the same instance,
 * and checks what the bypass leaves behind. One test listens to the output once normal processing
 * resumes, the other reads the state of a noise capture that was stopped while bypassed.
 */
#include "engine/NoiseLearnState.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/ProcessorTestAccess.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

using testing_support::ProcessorHarness;

namespace
{
    constexpr int blockSize = 512;

    void runBypassed (TamsioProcessor& processor, const std::vector<float>& input)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        // Only whole blocks are fed and a shorter tail is dropped: 48000 samples make 93 blocks
        // and leave 384 unused.
        for (size_t start = 0; start + blockSize <= input.size(); start += blockSize)
        {
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, input.data() + start, blockSize);
            processor.processBlockBypassed (block, midi);
        }
    }
}

TEST (HostBypass, LeavingItReplaysNothingFromBeforeIt)
{
    // Loud audio, then a second of silence under the host's bypass: the first
    // processed blocks after the bypass must not bring the loud audio back out
    // of the stages' delay lines.
    ProcessorHarness harness (2);
    harness.runMono (testing_support::whiteNoise (48000, 0.5f), blockSize);
    runBypassed (harness.processor, std::vector<float> (48000, 0.0f));

    const auto out = harness.runMono (std::vector<float> (8192, 0.0f), blockSize);
    float largest = 0.0f;
    for (const auto& channel : out)
        for (const float sample : channel)
            largest = std::max (largest, std::abs (sample));
    // The limit is -80 dB, about 74 dB under the 0.5 peak of the noise fed before the bypass.
    EXPECT_LT (largest, 1.0e-4f);
}

TEST (HostBypass, ACaptureStoppedUnderItIsFinishedByTheMessageThread)
{
    ProcessorHarness harness (2);
    harness.processor.startNoiseLearning();
    harness.runMono (testing_support::whiteNoise (48000, 0.01f), blockSize); // a second of room tone is learned

    runBypassed (harness.processor, testing_support::whiteNoise (4800, 0.01f));
    harness.processor.stopNoiseLearning();
    ProcessorTestAccess::waitUntilAudioCountsAsStopped (harness.processor);
    // These nine blocks are the only audio after the stop, and none goes through normal
    // processing, so the capture cannot owe its end to a processed block.
    runBypassed (harness.processor, testing_support::whiteNoise (4800, 0.01f));
    harness.processor.finishLearningOffAudioThread();

    EXPECT_EQ (harness.processor.noiseLearnState.load(), static_cast<int> (NoiseLearnState::Learned));
}
