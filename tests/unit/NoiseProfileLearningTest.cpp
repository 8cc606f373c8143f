/*
 * Drives noise learns from request to result, with the test thread playing both the audio thread
 * and the message thread. A start or stop call leaves a request that the next block takes; once no
 * block has run for a while, the stop call or the editor's tick finishes the learn instead. The
 * order of requests, blocks and waits therefore decides which path a test takes. A learn finished
 * in a block changes the parameters later, through the message queue, so tests of that path pump
 * messages before reading them.
 */
#include "engine/TamsioProcessor.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/ProcessorTestAccess.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr int blockSize = 512;

    class NoiseLearning : public ::testing::Test
    {
    protected:
        testing_support::ProcessorHarness harness { 1 };
        // Bound to the harness above, so it has to stay declared after it: members are initialised
        // in declaration order.
        TamsioProcessor& processor = harness.processor;

        NoiseLearnState state() const { return static_cast<NoiseLearnState> (processor.noiseLearnState.load()); }
        float parameter (const char* id) const { return processor.valueTreeState.getRawParameterValue (id)->load(); }
        void run (const std::vector<float>& signal) { harness.runMono (signal, blockSize); }
        // Counts samples at 48 kHz whatever rate was last prepared: 0.2 s is 9600 samples, also
        // after a preparation at 44.1 kHz.
        void runNoise (double seconds, float amplitude = 0.01f) { run (testing_support::whiteNoise (static_cast<int> (seconds * 48000.0), amplitude)); }
        void runOneBlock() { runNoise (blockSize / 48000.0); }
    };
}

TEST_F (NoiseLearning, StopWhileAudioRunsFinishesInTheNextBlockAndAppliesTheDepthLater)
{
    processor.startNoiseLearning();
    EXPECT_EQ (state(), NoiseLearnState::Learning) << "the status changes before any audio runs";

    runNoise (1.0);
    EXPECT_NEAR (processor.learnSeconds.load(), 1.0f, 0.02f);
    // Noise of amplitude 0.01 peaks at 20 log10 (0.01) = -40 dB.
    EXPECT_NEAR (processor.learnPeakDb.load(), -40.0f, 0.5f);

    processor.stopNoiseLearning();
    EXPECT_EQ (state(), NoiseLearnState::Learning) << "the next block finishes";
    runOneBlock();
    EXPECT_EQ (state(), NoiseLearnState::Learned);
    EXPECT_TRUE (processor.meterReadings.hasNoiseProfile.load());
    EXPECT_EQ (parameter ("denoiseOn"), 0.0f) << "the parameters change asynchronously";

    // The changes arrive through the message loop, so the test pumps until the undo step they form
    // carries its name.
    testing_support::pumpMessagesUntil ([this] { return processor.undoManager.getUndoDescription() == "Learn Noise Profile"; });
    // The depth rises with the learned level and is held to 0.22..0.65: a profile at -60 dB gives
    // 18 / 55 = 0.327.
    const float expectedDepth = juce::jlimit (0.22f, 0.65f, (processor.profileNoiseDb.load() + 78.0f) / 55.0f);
    EXPECT_EQ (parameter ("denoiseOn"), 1.0f);
    EXPECT_NEAR (parameter ("denoiseDepth"), expectedDepth, 0.005f);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Learn Noise Profile");
    EXPECT_NE (processor.getNoiseProfileDisplay()[20], -100.0f);
}

TEST_F (NoiseLearning, StopAfterAudioStoppedFinishesAtOnce)
{
    processor.startNoiseLearning();
    runNoise (0.5);
    // Without this wait the stop would stay pending for a block that never comes.
    ProcessorTestAccess::waitUntilAudioCountsAsStopped (processor);

    processor.stopNoiseLearning();
    EXPECT_EQ (state(), NoiseLearnState::Learned);
    EXPECT_EQ (parameter ("denoiseOn"), 1.0f) << "changed before the call returned";
}

// The editor's tick finishes a pending stop once no block ran for 120 ms.
TEST_F (NoiseLearning, PendingStopFinishesOnTheTickOnceAudioIsIdle)
{
    processor.startNoiseLearning();
    runNoise (0.5);
    processor.stopNoiseLearning();

    // Too early: with audio this recent the tick leaves the stop to the next block.
    processor.finishLearningOffAudioThread();
    EXPECT_EQ (state(), NoiseLearnState::Learning) << "audio ran within 120 ms";

    ProcessorTestAccess::waitUntilAudioCountsAsStopped (processor);
    processor.finishLearningOffAudioThread();
    EXPECT_EQ (state(), NoiseLearnState::Learned);
    EXPECT_EQ (parameter ("denoiseOn"), 1.0f);
}

TEST_F (NoiseLearning, StartAndStopTakenInOneBlockIsNoAudio)
{
    // Makes audio count as running, so the stop waits for a block; with no block before it, it
    // would finish inside the call, as in the next test.
    runOneBlock();
    processor.startNoiseLearning();
    processor.stopNoiseLearning();
    runOneBlock();

    EXPECT_EQ (state(), NoiseLearnState::NoAudio);
    EXPECT_FALSE (ProcessorTestAccess::denoiserIsLearning (processor));
}

TEST_F (NoiseLearning, StartWithoutAudioThenStopIsNoAudioAndClearsTheStart)
{
    processor.startNoiseLearning();
    processor.stopNoiseLearning();
    EXPECT_EQ (state(), NoiseLearnState::NoAudio);

    // Would begin a learn if the stop had left the start request behind.
    runOneBlock();
    EXPECT_FALSE (ProcessorTestAccess::denoiserIsLearning (processor)) << "the start request was taken with the stop";
    EXPECT_EQ (state(), NoiseLearnState::NoAudio);
}

TEST_F (NoiseLearning, FailedLearnsReportWhy)
{
    struct Row { const char* what; int numSamples; float amplitude; NoiseLearnState expected; };
    // An amplitude of 1.5e-5 is -96.5 dBFS, just under the -95 dB the row names. The last row is
    // as short but loud, so it counts as audio heard and fails for another reason.
    const Row rows[] = {
        { "digital silence", 48000, 0.0f, NoiseLearnState::NoAudio },
        { "two hops below -95 dBFS", 2 * blockSize, 1.5e-5f, NoiseLearnState::NoAudio },
        { "two hops of loud audio", 2 * blockSize, 0.3f, NoiseLearnState::Unstable },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        testing_support::ProcessorHarness fresh (1);
        fresh.processor.startNoiseLearning();
        fresh.runMono (testing_support::whiteNoise (row.numSamples, row.amplitude), blockSize);
        fresh.processor.stopNoiseLearning();
        fresh.runMono (std::vector<float> (blockSize), blockSize);

        EXPECT_EQ (fresh.processor.noiseLearnState.load(), static_cast<int> (row.expected));
        EXPECT_FALSE (fresh.processor.meterReadings.hasNoiseProfile.load());
        // Gives a queued change time to arrive, so that the check below does not pass merely by
        // being early.
        testing_support::pumpMessages (50);
        EXPECT_EQ (fresh.processor.valueTreeState.getRawParameterValue ("denoiseOn")->load(), 0.0f) << "no parameter changes";
    }
}

// A stop that finds the denoiser not learning succeeds with the installed
// profile and suggests a depth from its level.
TEST_F (NoiseLearning, SuggestedDepthFollowsTheProfileLevel)
{
    struct Row { float levelDb; float depth; };
    // Depth is (level + 78) / 55 held to 0.22..0.65: -60 gives 0.3273, -90 gives -0.218 and so the
    // lower limit, -30 gives 0.873 and so the upper one.
    const Row rows[] = { { -60.0f, 0.3273f }, { -90.0f, 0.22f }, { -30.0f, 0.65f } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.levelDb);
        testing_support::ProcessorHarness fresh (1);
        // The profile holds power, hence the division by 10, scaled by 1024: -60 dB becomes
        // 1.024e-3 in each value.
        const std::vector<float> flat (2048, 1024.0f * std::pow (10.0f, row.levelDb / 10.0f));
        ASSERT_TRUE (ProcessorTestAccess::installStateProfile (fresh.processor, flat));
        fresh.runMono (std::vector<float> (blockSize), blockSize);

        fresh.processor.stopNoiseLearning();
        fresh.runMono (std::vector<float> (blockSize), blockSize);
        auto& depth = *fresh.processor.valueTreeState.getRawParameterValue ("denoiseDepth");
        testing_support::pumpMessagesUntil ([&] { return std::abs (depth.load() - row.depth) < 0.005f; });
        EXPECT_NEAR (fresh.processor.valueTreeState.getRawParameterValue ("denoiseDepth")->load(), row.depth, 0.005f);
    }
}

TEST_F (NoiseLearning, PrepareKeepsLearningAndRestoresLearnedWithAProfile)
{
    processor.startNoiseLearning();
    runNoise (0.2);
    harness.prepare (44100.0, blockSize);
    EXPECT_EQ (state(), NoiseLearnState::Learning);
    EXPECT_TRUE (ProcessorTestAccess::denoiserIsLearning (processor));

    // Only one block follows the preparation, too little for a profile now that the earlier 0.2 s
    // is gone.
    processor.stopNoiseLearning();
    runOneBlock();
    EXPECT_EQ (state(), NoiseLearnState::NoAudio) << "the frames before the preparation are gone";

    ASSERT_TRUE (ProcessorTestAccess::installStateProfile (processor, std::vector<float> (2048, 0.01f)));
    // Set by hand so that Learned below can come only from the preparation finding a profile.
    processor.noiseLearnState = static_cast<int> (NoiseLearnState::Unstable);
    harness.prepare (48000.0, blockSize);
    EXPECT_EQ (state(), NoiseLearnState::Learned);
}

// A message thread holding the lock keeps the requests pending and leaves the
// denoise stage its delay line.
TEST_F (NoiseLearning, BusyLockDefersTheRequests)
{
    processor.startNoiseLearning();
    // Stays held across the whole run, so each of its blocks finds the lock busy and has to leave
    // the start request for later.
    ProcessorTestAccess::holdDenoiseLock (processor);
    runNoise (0.2);
    EXPECT_FALSE (ProcessorTestAccess::denoiserIsLearning (processor));
    ProcessorTestAccess::releaseDenoiseLock (processor);

    runOneBlock();
    EXPECT_TRUE (ProcessorTestAccess::denoiserIsLearning (processor));
}

// While learning every stage after the denoiser is off, so with the de-click
// off the chain passes the input delayed by its latency.
TEST (NoiseLearningChain, LaterStagesAreOffWhileLearning)
{
    testing_support::ProcessorHarness harness (2);
    harness.setParameter ("declickOn", 0.0f);
    harness.prepare (48000.0, blockSize);
    harness.processor.startNoiseLearning();

    const auto input = testing_support::whiteNoise (3 * 48000, 0.3f);
    const auto output = harness.runMono (input, blockSize);
    const int latency = harness.processor.getLatencySamples();
    ASSERT_GE (latency, Denoiser::latencySamples);

    // Compares the last second only; the first two let the chain settle into the learn.
    for (int c = 0; c < 2; ++c)
        for (size_t i = 2 * 48000; i < input.size(); ++i)
            ASSERT_NEAR (output[static_cast<size_t> (c)][i], input[i - static_cast<size_t> (latency)], 1e-5f) << i;
}

TEST (NoiseProfileReadings, ReductionShowsOnlyWhileReducingWithMasterOn)
{
    struct Row { bool masterOn; bool denoiseOn; bool withProfile; bool shows; };
    // The first row has everything a reduction needs; each other row takes away one condition.
    const Row rows[] = {
        { true, true, true, true },
        { false, true, true, false },
        { true, false, true, false },
        { true, true, false, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.masterOn << row.denoiseOn << row.withProfile);
        testing_support::ProcessorHarness harness (1);
        harness.setParameter ("masterActive", row.masterOn ? 1.0f : 0.0f);
        harness.setParameter ("denoiseOn", row.denoiseOn ? 1.0f : 0.0f);
        if (row.withProfile)
        {
            // Matches the noise fed below: uniform noise of amplitude 0.01 has a mean square of
            // 0.01 * 0.01 / 3, which times the profile's scale of 1024 is about 0.034. With the
            // profile at the input's own level the denoiser has something to reduce.
            ASSERT_TRUE (ProcessorTestAccess::installStateProfile (harness.processor, std::vector<float> (2048, 0.01f * 0.01f / 3.0f * 1024.0f)));
        }

        harness.runMono (testing_support::whiteNoise (48000, 0.01f), blockSize);
        const float reduction = harness.processor.meterReadings.denoiseReductionDb.load();
        if (row.shows)
            EXPECT_GT (reduction, 3.0f);
        else
            EXPECT_EQ (reduction, 0.0f);
        EXPECT_EQ (harness.processor.meterReadings.hasNoiseProfile.load(), row.withProfile);
    }
}
