/*
 * Checks how a stored noise profile enters the processor, is refused, is cleared and is read back
 * for saving. The tests make their requests on the processor directly and push blocks through the
 * harness for the audio side. An install shows in the readings at once but also waits for the next
 * block, so a block of silence has to run before a comparison that should cover both steps.
 */
#include "engine/TamsioProcessor.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/ProfileSnapshot.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using testing_support::ProfileSnapshot;

    constexpr int blockSize = 512;

    // 2048 equal powers: the mean square of uniform noise of amplitude 0.01 (0.01 * 0.01 / 3)
    // times 1024, about 0.0341. Divided by 1024 again it reads as about -44.8 dB.
    std::vector<float> roomProfile() { return std::vector<float> (2048, 0.01f * 0.01f / 3.0f * 1024.0f); }

    class NoiseProfileState : public ::testing::Test
    {
    protected:
        testing_support::ProcessorHarness harness { 1 };
        // Bound to the harness's member, so harness has to be declared, and thus constructed,
        // first.
        TamsioProcessor& processor = harness.processor;

        NoiseLearnState state() const { return static_cast<NoiseLearnState> (processor.noiseLearnState.load()); }
        void runSilence() { harness.runMono (std::vector<float> (blockSize), blockSize); }
    };
}

TEST_F (NoiseProfileState, RestoredProfileIsInstalledAtOnceAndAgainByTheNextBlock)
{
    ASSERT_TRUE (ProcessorTestAccess::installStateProfile (processor, roomProfile()));

    EXPECT_EQ (state(), NoiseLearnState::Learned);
    EXPECT_TRUE (processor.meterReadings.hasNoiseProfile.load());
    EXPECT_NEAR (processor.profileNoiseDb.load(), 10.0f * std::log10 (roomProfile()[0] / 1024.0f), 1e-4f);
    EXPECT_NE (processor.getNoiseProfileDisplay()[10], -100.0f);

    const auto installed = ProfileSnapshot::of (processor);
    ASSERT_TRUE (installed.storedPresent);
    EXPECT_EQ (std::vector<float> (installed.storedValues.begin(), installed.storedValues.end()), roomProfile());

    runSilence();
    EXPECT_TRUE (ProfileSnapshot::of (processor) == installed) << "the pending install is idempotent";
}

TEST_F (NoiseProfileState, UnusableProfilesAreRefusedWhole)
{
    ASSERT_TRUE (ProcessorTestAccess::installStateProfile (processor, roomProfile()));
    // Uses up the pending install, so the snapshot shows a settled state and later blocks have
    // nothing of it left to apply.
    runSilence();
    const auto before = ProfileSnapshot::of (processor);

    auto withValue = [] (float value)
    {
        auto values = roomProfile();
        // A single bad value among 2047 good ones is enough to turn the profile away.
        values[1500] = value;
        return values;
    };

    struct Row { const char* what; std::vector<float> values; };
    const Row rows[] = {
        { "2047 values", std::vector<float> (2047, 0.5f) },
        { "2049 values", std::vector<float> (2049, 0.5f) },
        { "one value", std::vector<float> (1, 0.5f) },
        { "NaN", withValue (std::numeric_limits<float>::quiet_NaN()) },
        { "infinity", withValue (std::numeric_limits<float>::infinity()) },
        { "negative power", withValue (-2.0f) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        EXPECT_FALSE (ProcessorTestAccess::installStateProfile (processor, row.values));
        // A refused profile that had been queued all the same would show after this block.
        runSilence();
        EXPECT_TRUE (ProfileSnapshot::of (processor) == before);
    }
}

TEST_F (NoiseProfileState, ClearingRemovesTheProfileEverywhere)
{
    harness.switchStagesOff();
    harness.prepare (48000.0, blockSize);
    harness.setParameter ("denoiseOn", 1.0f);
    ASSERT_TRUE (ProcessorTestAccess::installStateProfile (processor, roomProfile()));
    // No block runs between install and clear, so the install is still waiting when the clear
    // arrives.
    ProcessorTestAccess::clearStateProfile (processor);

    EXPECT_EQ (state(), NoiseLearnState::Idle);
    EXPECT_FALSE (processor.meterReadings.hasNoiseProfile.load());
    EXPECT_EQ (processor.profileNoiseDb.load(), -100.0f);
    for (float band : processor.getNoiseProfileDisplay())
        EXPECT_EQ (band, -100.0f);
    EXPECT_FALSE (ProcessorTestAccess::profileForState (processor).present);

    // The install that was still pending is dropped too: with every other
    // stage off the chain passes the input delayed by its latency.
    const auto input = testing_support::whiteNoise (6 * 2048, 0.2f);
    const auto output = harness.runMono (input, blockSize);
    EXPECT_FALSE (processor.meterReadings.hasNoiseProfile.load());
    const auto latency = static_cast<size_t> (processor.getLatencySamples());
    // Compares the last 4096 of 12288 samples; i - latency is unsigned, so the latency must not
    // exceed 8192.
    for (size_t i = 4 * 2048; i < input.size(); ++i)
        ASSERT_NEAR (output[0][i], input[i - latency], 1e-6f) << i;
}

TEST_F (NoiseProfileState, StateCopyFollowsTheLearnedProfile)
{
    EXPECT_FALSE (ProcessorTestAccess::profileForState (processor).present) << "no profile, nothing to store";

    processor.startNoiseLearning();
    harness.runMono (testing_support::whiteNoise (48000, 0.01f), blockSize);
    processor.stopNoiseLearning();
    // stopNoiseLearning leaves the finish to the audio side, so the state is read after this
    // block.
    runSilence();
    ASSERT_EQ (state(), NoiseLearnState::Learned);

    const auto stored = ProcessorTestAccess::profileForState (processor);
    ASSERT_TRUE (stored.present);
    EXPECT_TRUE (StoredNoiseProfile::areUsable (stored.values.data(), StoredNoiseProfile::numValues));

    const auto file = juce::File::createTempFile ("tsnoise");
    ASSERT_TRUE (processor.saveNoiseProfileFile (file));
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    file.deleteFile();
    // 2048 floats of four bytes make the 8192 bytes, compared bit for bit with the file.
    EXPECT_EQ (bytes, juce::MemoryBlock (stored.values.data(), 8192)) << "the state keeps what the denoiser uses";
}
