#include "engine/TamsioProcessor.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/ProcessorTestAccess.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
    // Runs blocks on a thread of its own, as a host's audio thread does, until
    // it is destroyed.
    class AudioThread
    {
    public:
        explicit AudioThread (TamsioProcessor& processorToRun)
            : processor (processorToRun), thread ([this] { run(); })
        {
        }

        ~AudioThread()
        {
            running = false;
            thread.join();
        }

        // Waits (at most two seconds) until that many more blocks have run.
        bool waitForBlocks (int count) const
        {
            const int target = blocks.load() + count;
            const auto deadline = juce::Time::getMillisecondCounter() + 2000;
            while (blocks.load() < target)
            {
                if (juce::Time::getMillisecondCounter() > deadline)
                    return false;
                std::this_thread::yield();
            }
            return true;
        }

        bool outputStayedFinite() const { return finite.load(); }

    private:
        void run()
        {
            const auto noise = testing_support::whiteNoise (256, 0.05f);
            juce::AudioBuffer<float> block (2, 256);
            juce::MidiBuffer midi;
            while (running)
            {
                for (int c = 0; c < 2; ++c)
                    block.copyFrom (c, 0, noise.data(), 256);
                processor.processBlock (block, midi);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        if (! std::isfinite (block.getSample (c, i)))
                            finite = false;
                ++blocks;
            }
        }

        TamsioProcessor& processor;
        std::atomic<bool> running { true };
        std::atomic<bool> finite { true };
        std::atomic<int> blocks { 0 };
        std::thread thread;
    };
}

// Every message-thread entry into the profile while blocks keep running on
// another thread: learns finished by the audio thread and by the message
// thread, file saves and loads, restored and cleared profiles, display copies.
TEST (NoiseProfileConcurrency, MessageThreadAndAudioThreadShareTheProfile)
{
    testing_support::ProcessorHarness harness (2, 48000.0, 256);
    auto& processor = harness.processor;
    harness.setParameter ("denoiseOn", 1.0f);
    const auto file = juce::File::createTempFile ("tsnoise");
    const std::vector<float> restored (2048, 2.0e-3f);

    {
        AudioThread audio (processor);
        for (int round = 0; round < 60; ++round)
        {
            processor.startNoiseLearning();
            ASSERT_TRUE (audio.waitForBlocks (12));
            processor.stopNoiseLearning();
            processor.finishLearningOffAudioThread();
            ASSERT_TRUE (audio.waitForBlocks (2));

            // Each install is taken again by the next block, while the
            // message thread goes on reading the profile.
            EXPECT_TRUE (ProcessorTestAccess::installStateProfile (processor, restored));
            EXPECT_TRUE (processor.saveNoiseProfileFile (file));
            EXPECT_TRUE (processor.loadNoiseProfileFile (file));
            EXPECT_TRUE (processor.saveNoiseProfileFile (file));
            if (round % 4 == 1)
                ProcessorTestAccess::clearStateProfile (processor);
            [[maybe_unused]] const auto display = processor.getNoiseProfileDisplay();
            [[maybe_unused]] const auto stored = ProcessorTestAccess::profileForState (processor);
            testing_support::pumpMessages (1);
        }
        EXPECT_TRUE (audio.outputStayedFinite());
    }

    file.deleteFile();
    EXPECT_FALSE (ProcessorTestAccess::denoiserIsLearning (processor));
    EXPECT_EQ (processor.noiseLearnState.load(), static_cast<int> (NoiseLearnState::Learned));
}
