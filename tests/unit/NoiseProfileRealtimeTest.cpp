#include "engine/TamsioProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/ProcessorTestAccess.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int blockSize = 512;

    // Runs blocks of noise and counts what the blocks themselves allocate.
    class CountedBlocks
    {
    public:
        explicit CountedBlocks (TamsioProcessor& processorToRun) : processor (processorToRun) {}

        int run (int numBlocks)
        {
            testing_support::ScopedAllocationCounter counter;
            for (int b = 0; b < numBlocks; ++b)
            {
                for (int c = 0; c < block.getNumChannels(); ++c)
                    block.copyFrom (c, 0, noise.data() + b % 8 * blockSize, blockSize);
                processor.processBlock (block, midi);
            }
            return counter.count();
        }

    private:
        TamsioProcessor& processor;
        const std::vector<float> noise = testing_support::whiteNoise (8 * blockSize, 0.02f);
        juce::AudioBuffer<float> block { 2, blockSize };
        juce::MidiBuffer midi;
    };
}

// Every noise-profile event the audio thread handles, none of which may
// allocate: installs it takes over, learns it starts and finishes (with and
// without success), blocks that find the lock busy.
TEST (NoiseProfileRealtime, AudioThreadNeverAllocates)
{
    testing_support::ProcessorHarness harness (2, 48000.0, blockSize);
    auto& processor = harness.processor;
    harness.setParameter ("denoiseOn", 1.0f);
    CountedBlocks blocks (processor);
    blocks.run (16);

    ASSERT_TRUE (ProcessorTestAccess::installStateProfile (processor, std::vector<float> (2048, 0.1f)));
    EXPECT_EQ (blocks.run (4), 0) << "taking over a restored profile";

    processor.startNoiseLearning();
    EXPECT_EQ (blocks.run (100), 0) << "starting and running a learn";

    // The asynchronous update is already pending, so the block that finishes
    // the learn only raises its flag; posting the update is the framework's.
    processor.triggerAsyncUpdate();
    processor.stopNoiseLearning();
    EXPECT_EQ (blocks.run (4), 0) << "finishing a learn";
    ASSERT_EQ (processor.noiseLearnState.load(), static_cast<int> (NoiseLearnState::Learned));
    testing_support::pumpMessages (20);

    processor.startNoiseLearning();
    processor.stopNoiseLearning();
    EXPECT_EQ (blocks.run (2), 0) << "a learn that fails";
    ASSERT_EQ (processor.noiseLearnState.load(), static_cast<int> (NoiseLearnState::NoAudio));

    ProcessorTestAccess::holdDenoiseLock (processor);
    EXPECT_EQ (blocks.run (4), 0) << "blocks that find the lock busy";
    ProcessorTestAccess::releaseDenoiseLock (processor);
    EXPECT_EQ (blocks.run (8), 0) << "fading back in";
}
