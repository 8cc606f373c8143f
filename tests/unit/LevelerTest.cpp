#include "tests/support/ProcessorHarness.h"
#include "tests/support/ProcessorTestAccess.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::ProcessorHarness;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr float blockSeconds = static_cast<float> (blockSize / rate);
    constexpr int oneSecondOfBlocks = 94;
    constexpr float podcast = 1.0f;
    constexpr float acx = 0.0f;
    // A centred stereo voice reads 3 dB over one channel of it in BS.1770's
    // channel sum, so it takes that much less gain to reach a loudness target.
    constexpr float stereoSumDb = 3.0103f;

    // Quiet room tone (about -75 dB RMS): it gives the leveler's meter a low
    // floor, as the pauses of a real read do, without ever counting as voice.
    std::vector<float> roomTone (int numBlocks, unsigned seed = 3)
    {
        const float amplitude = juce::Decibels::decibelsToGain (-75.0f) * std::sqrt (3.0f);
        return testing_support::whiteNoise (numBlocks * blockSize, amplitude, seed);
    }

    std::vector<float> tone (float rmsDb, int numBlocks)
    {
        return testing_support::sine (1000.0, rate, numBlocks * blockSize, std::sqrt (2.0f) * juce::Decibels::decibelsToGain (rmsDb));
    }

    // Only the leveler on; its gain is recorded after every block.
    struct LevelerRig
    {
        LevelerRig (int numChannels, float levelMode, float targetRms, float density)
            : harness (numChannels, rate, blockSize)
        {
            harness.switchStagesOff();
            harness.setParameter ("auto", 1.0f);
            harness.setParameter ("levelMode", levelMode);
            harness.setParameter ("targetRms", targetRms);
            harness.setParameter ("compDensity", density);
            harness.prepare (rate, blockSize);
        }

        std::vector<std::vector<float>> feed (const std::vector<float>& signal)
        {
            return harness.runMono (signal, blockSize, [this] (int) { gains.push_back (harness.processor.getLevelGainDb()); });
        }

        int blocksFed() const { return static_cast<int> (gains.size()); }

        ProcessorHarness harness;
        std::vector<float> gains;
    };

    // A -30 dB read settled at target -16 (+14 dB), with the meter caught up.
    void settleOnThirtyBelow (LevelerRig& rig)
    {
        rig.feed (roomTone (oneSecondOfBlocks));
        rig.feed (tone (-30.0f, 2 * oneSecondOfBlocks));
    }
}

TEST (Leveler, SettlesInOneStepOnTheFirst55MsOfVoice)
{
    struct Case { const char* what; int channels; float mode; float toneDb; float target; float expectedDb; };
    const Case cases[] = {
        { "a -30 dB read at target -16", 1, podcast, -30.0f, -16.0f, 14.0f },
        { "the same read centred in stereo", 2, podcast, -30.0f, -16.0f, 14.0f - stereoSumDb },
        { "ACX aims 1 dB above its RMS target", 2, acx, -30.0f, -20.0f, 11.0f },
        { "a very quiet read is clamped at +28 dB", 2, podcast, -45.0f, -12.0f, 28.0f },
        { "a hot read is clamped at -18 dB", 2, podcast, -5.0f, -24.0f, -18.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LevelerRig rig (c.channels, c.mode, c.target, 0.45f);
        rig.feed (roomTone (oneSecondOfBlocks));
        rig.feed (tone (c.toneDb, 10));

        // Five blocks of voice are 53 ms, the sixth completes 55 ms.
        for (int block = 0; block < oneSecondOfBlocks + 5; ++block)
            ASSERT_EQ (rig.gains[static_cast<size_t> (block)], 0.0f) << "block " << block;
        EXPECT_NEAR (rig.gains[oneSecondOfBlocks + 5], c.expectedDb, 0.02f);
    }
}

TEST (Leveler, SettlesAtEveryBlockSize)
{
    // Host blocks shorter than 10 ms are measured in 10 ms windows, so the
    // settle comes after the same 55 ms of voice (give or take the window
    // that straddles the voice's start) with the same gain; a single sample
    // is never a voiced stretch on its own.
    auto input = roomTone (oneSecondOfBlocks);
    const auto voiceStart = static_cast<int> (input.size());
    const auto voice = tone (-30.0f, 20);
    input.insert (input.end(), voice.begin(), voice.end());

    for (const int hostBlock : { 1, 7, 64, 512 })
    {
        SCOPED_TRACE (hostBlock);
        ProcessorHarness harness (1, rate, hostBlock);
        harness.switchStagesOff();
        harness.setParameter ("auto", 1.0f);
        harness.prepare (rate, hostBlock);

        int settledAt = -1;
        float settleGain = 0.0f;
        harness.runMono (input, hostBlock, [&] (int block)
        {
            if (settledAt < 0 && harness.processor.getLevelGainDb() != 0.0f)
            {
                settledAt = (block + 1) * hostBlock;
                settleGain = harness.processor.getLevelGainDb();
            }
        });
        EXPECT_GE (settledAt - voiceStart, 2640 - 480) << "55 ms of voice";
        EXPECT_LE (settledAt - voiceStart, 2640 + 480 + hostBlock);
        EXPECT_NEAR (settleGain, 14.0f, 0.5f);
    }
}

TEST (Leveler, SettleNeedsContiguousVoice)
{
    LevelerRig rig (2, podcast, -16.0f, 0.45f);
    rig.feed (roomTone (oneSecondOfBlocks));
    rig.feed (tone (-30.0f, 4));
    rig.feed (roomTone (2, 9));
    const int voiceAgain = rig.blocksFed();
    rig.feed (tone (-30.0f, 10));

    for (int block = 0; block < voiceAgain + 5; ++block)
        ASSERT_EQ (rig.gains[static_cast<size_t> (block)], 0.0f) << "block " << block;
    EXPECT_NEAR (rig.gains[static_cast<size_t> (voiceAgain + 5)], 14.0f - stereoSumDb, 0.02f);
}

TEST (Leveler, RidesTowardTheTargetWithItsTimeConstants)
{
    // With the measured level steady, the gap to the goal shrinks by the same
    // factor over every stretch of equal length: exp(-t / time constant).
    struct Case { const char* what; float density; float newTarget; float expectedSeconds; };
    const Case cases[] = {
        { "falling, no density", 0.0f, -24.0f, 0.25f },
        { "falling, full density", 1.0f, -24.0f, 0.25f },
        { "rising, no density", 0.0f, -12.0f, 1.4f },
        { "rising, default density", 0.45f, -12.0f, 1.13f },
        { "rising, full density", 1.0f, -12.0f, 0.8f },
    };

    constexpr int stretch = 24;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LevelerRig rig (1, podcast, -16.0f, c.density); // mono: the tone's loudness is its level
        settleOnThirtyBelow (rig);
        const float before = rig.gains.back();
        EXPECT_NEAR (before, 14.0f, 0.2f);

        rig.harness.setParameter ("targetRms", c.newTarget);
        rig.feed (tone (-30.0f, 2 * stretch));
        const float first = rig.gains[rig.gains.size() - 1 - stretch];
        const float second = rig.gains.back();

        const double measured = (second - first) / (first - before);
        EXPECT_NEAR (measured, std::exp (-stretch * blockSeconds / c.expectedSeconds), 0.01);
    }
}

TEST (Leveler, RisesAtMost6DbPerSecondAndNoFurtherThan36Db)
{
    LevelerRig rig (1, podcast, -12.0f, 1.0f);
    rig.feed (roomTone (oneSecondOfBlocks));
    rig.feed (tone (-50.0f, 4 * oneSecondOfBlocks));

    const auto settled = static_cast<size_t> (oneSecondOfBlocks + 5);
    ASSERT_NEAR (rig.gains[settled], 28.0f, 0.02f);

    int blocksAtTheLimit = 0;
    for (size_t block = settled + 1; block < rig.gains.size(); ++block)
    {
        const float rise = rig.gains[block] - rig.gains[block - 1];
        ASSERT_LE (rise, 6.0f * blockSeconds + 1.0e-4f) << "block " << block;
        if (rise > 6.0f * blockSeconds - 1.0e-4f)
            ++blocksAtTheLimit;
        ASSERT_LE (rig.gains[block], 36.0f);
    }
    EXPECT_GT (blocksAtTheLimit, 20);
    EXPECT_GT (rig.gains.back(), 35.5f);
}

TEST (Leveler, HoldsThroughAPauseThenDecaysWithEightSeconds)
{
    LevelerRig rig (2, podcast, -16.0f, 0.0f);
    settleOnThirtyBelow (rig);
    const int pauseStart = rig.blocksFed();
    const float gainAtPause = rig.gains.back();
    rig.feed (roomTone (5 * oneSecondOfBlocks, 5));

    // The fast level tells the pause within 0.2 s (50 ms of it the delay of
    // the stages before the leveler): until then the gain goes on converging by
    // a few hundredths of a decibel, and it never climbs with the goal while
    // the slow level decays (the goal rises by far more than a decibel).
    size_t holdStart = 0;
    for (size_t block = static_cast<size_t> (pauseStart); block < rig.gains.size() && holdStart == 0; ++block)
        if (rig.gains[block] == rig.gains[block - 1])
            holdStart = block - 1;
    ASSERT_GT (holdStart, 0u) << "the gain never held";
    EXPECT_LE (holdStart, static_cast<size_t> (pauseStart + 19));
    for (size_t block = static_cast<size_t> (pauseStart); block < rig.gains.size(); ++block)
        ASSERT_LE (rig.gains[block], gainAtPause + 0.1f) << "block " << block;

    // It holds until the slow level (400 ms) has fallen from the tone's -30
    // to the gate 18 dB over the room tone's -75, and 0.35 s more; then it decays.
    size_t held = 0;
    while (rig.gains[holdStart + held + 1] == rig.gains[holdStart])
        ++held;
    const double slowFallSeconds = (75.0 - 18.0 - 30.0) * 0.4 / (10.0 * std::log10 (std::exp (1.0)));
    EXPECT_NEAR ((holdStart + held + 1 - static_cast<size_t> (pauseStart)) * blockSeconds, slowFallSeconds + 0.35, 0.1);

    const double expectedRatio = std::exp (-0.125 * blockSeconds);
    for (size_t block = holdStart + held + 1; block < holdStart + held + 60; ++block)
        ASSERT_NEAR (rig.gains[block] / rig.gains[block - 1], expectedRatio, 1.0e-5) << "block " << block;
}

TEST (Leveler, SwitchedOffItOnlyDelaysAndSwitchedOnItRidesFromUnity)
{
    LevelerRig rig (2, podcast, -16.0f, 0.45f);
    settleOnThirtyBelow (rig);

    rig.harness.setParameter ("auto", 0.0f);
    const auto input = tone (-30.0f, 141);
    const auto output = rig.feed (input);
    EXPECT_NEAR (rig.gains.back(), 0.0f, 1.0e-4f);
    EXPECT_EQ (rig.harness.processor.meterReadings.levelGrDb.load(), 0.0f);

    // Once the 10 ms crossfade has died away the output is the input delayed.
    const int latency = rig.harness.processor.getLatencySamples();
    for (size_t i = input.size() / 2; i < input.size(); ++i)
        for (const auto& channel : output)
            ASSERT_EQ (channel[i], input[i - static_cast<size_t> (latency)]) << "sample " << i;

    // The settle state is kept: back on, the gain rides up from 0 dB instead of jumping.
    rig.harness.setParameter ("auto", 1.0f);
    const auto offEnd = rig.gains.size();
    rig.feed (tone (-30.0f, 20));
    for (size_t block = offEnd; block < rig.gains.size(); ++block)
        ASSERT_LE (rig.gains[block] - rig.gains[block - 1], 6.0f * blockSeconds + 1.0e-4f);
    EXPECT_GT (rig.gains.back(), 0.5f);
}

TEST (Leveler, AResetStartsTheSettleOver)
{
    LevelerRig rig (2, podcast, -16.0f, 0.45f);
    settleOnThirtyBelow (rig);
    rig.harness.processor.reset();
    EXPECT_EQ (rig.harness.processor.getLevelGainDb(), 0.0f);

    const int restart = rig.blocksFed();
    rig.feed (tone (-30.0f, 10));
    EXPECT_EQ (rig.gains[static_cast<size_t> (restart + 4)], 0.0f);
    EXPECT_NEAR (rig.gains[static_cast<size_t> (restart + 5)], 14.0f - stereoSumDb, 0.02f);
}

TEST (Leveler, PublishesReductionsOnlyWithMasterAndStageOn)
{
    struct Case { const char* what; bool master; bool leveler; bool deEsser; bool levelShown; bool deEssShown; };
    const Case cases[] = {
        { "everything on", true, true, true, true, true },
        { "master off", false, true, true, false, false },
        { "leveler off", true, false, true, false, true },
        { "de-esser off", true, true, false, true, false },
    };

    // A hot read with strong sibilance: both stages have work to do.
    auto read = tone (-8.0f, 2 * oneSecondOfBlocks);
    const auto hiss = testing_support::sine (6000.0, rate, static_cast<int> (read.size()), 0.5f);
    for (size_t i = 0; i < read.size(); ++i)
        read[i] += hiss[i];

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LevelerRig rig (2, podcast, -10.0f, 1.0f);
        rig.harness.setParameter ("masterActive", c.master ? 1.0f : 0.0f);
        rig.harness.setParameter ("auto", c.leveler ? 1.0f : 0.0f);
        rig.harness.setParameter ("deessOn", c.deEsser ? 1.0f : 0.0f);
        rig.feed (read);

        const auto& readings = rig.harness.processor.meterReadings;
        EXPECT_EQ (readings.levelGrDb.load() > 0.1f, c.levelShown) << readings.levelGrDb.load();
        EXPECT_EQ (readings.deEssGrDb.load() > 0.1f, c.deEssShown) << readings.deEssGrDb.load();
    }
}

TEST (Leveler, ALearnedNoiseLevelKeepsContinuousSpeechVoiced)
{
    // Seven seconds of an unbroken -30 dB read lift the meter's floor to the
    // read itself, so its gate (floor + 18, at most -24 dB) shuts the read
    // out and the gain decays; a profile of a -70 dB room keeps the gate low.
    struct Case { const char* what; bool withProfile; bool keepsItsGain; };
    for (const auto c : { Case { "meter floor only", false, false }, Case { "with a learned room", true, true } })
    {
        SCOPED_TRACE (c.what);
        LevelerRig rig (1, podcast, -16.0f, 0.45f);
        if (c.withProfile)
            ASSERT_TRUE (ProcessorTestAccess::installStateProfile (rig.harness.processor, std::vector<float> (2048, 1.0e-7f)));
        rig.feed (roomTone (oneSecondOfBlocks));
        rig.feed (tone (-30.0f, 14 * oneSecondOfBlocks));
        EXPECT_EQ (rig.gains.back() > 12.0f, c.keepsItsGain) << rig.gains.back();
    }
}
