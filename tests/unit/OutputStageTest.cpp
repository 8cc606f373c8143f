/*
 * Checks trimming, mono folding and limiting at the end of the signal path. The trim and the mono
 * fold are static functions that change a small buffer in place, so the expected samples can be
 * worked out by hand. The ceiling, the pass-through when switched off and the meter readings need
 * the whole processor: parameters are set on a ProcessorHarness first, then audio is run, then the
 * output or the readings are compared. Each case there builds its own harness, so no limiter or
 * gate state carries over from the one before.
 */
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::ProcessorHarness;

namespace
{
    // Raises the speech by a factor of 8, about 18 dB, and adds noise so that the pauses between
    // words carry signal too. The noise is made as long as the speech, which the shared index in
    // the loop relies on.
    std::vector<float> loudSpeech()
    {
        auto speech = testing_support::loadPackagedSpeech();
        const auto noise = testing_support::whiteNoise (static_cast<int> (speech.size()), 0.3f, 31);
        for (size_t i = 0; i < speech.size(); ++i)
            speech[i] = 8.0f * speech[i] + noise[i];
        return speech;
    }

    float largestMagnitude (const std::vector<std::vector<float>>& signal)
    {
        float largest = 0.0f;
        for (const auto& channel : signal)
            for (const float x : channel)
                largest = std::max (largest, std::abs (x));
        return largest;
    }
}

TEST (OutputStage, TrimIgnoresHundredthsOfADecibel)
{
    // The expected gain is the linear factor 10^(dB / 20). A trim of 0.02 dB gives 10^0.001 =
    // 1.0023, small but well beyond the float comparison's tolerance; -6 dB gives 10^-0.3 = 0.501,
    // which turns the sample 0.5 into 0.2506.
    struct Case { bool outputOn; float trimDb; float expectedGain; const char* why; };
    const Case cases[] = {
        { true, 0.005f, 1.0f, "under the threshold" },
        { true, -0.005f, 1.0f, "under the threshold, negative" },
        { true, 0.02f, std::pow (10.0f, 0.001f), "over the threshold" },
        { true, -6.0f, std::pow (10.0f, -0.3f), "the lowest trim" },
        { false, 6.0f, 1.0f, "output stage off" },
    };

    for (const auto& c : cases)
    {
        auto buffer = testing_support::toBuffer ({ 0.5f, -0.25f, 0.125f }, 2);
        TamsioProcessor::applyOutputTrim (buffer, c.outputOn, c.trimDb);
        SCOPED_TRACE (c.why);
        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_FLOAT_EQ (buffer.getSample (channel, 0), 0.5f * c.expectedGain);
            EXPECT_FLOAT_EQ (buffer.getSample (channel, 1), -0.25f * c.expectedGain);
        }
    }
}

TEST (OutputStage, MonoCheckFoldsBothSidesOrCopiesTheOnlyOne)
{
    struct Case { std::vector<float> left, right; bool outputOn, monoCheckOn; std::vector<float> expectedLeft, expectedRight; const char* why; };
    const std::vector<float> voice = { 0.5f, -0.5f, 0.25f };
    const std::vector<float> other = { 0.1f, 0.3f, -0.25f };
    // Not all zeros: 0.000009 is about -101 dB, so a side this faint must still count as silent.
    // If it counted as signal, the voice beside it would be averaged down from 0.5 to 0.25.
    const std::vector<float> silent = { 0.0f, 0.000009f, -0.000009f };
    // The mean of voice and other, sample by sample: (0.5 + 0.1) / 2 = 0.3, (-0.5 + 0.3) / 2 =
    // -0.1 and (0.25 - 0.25) / 2 = 0.
    const std::vector<float> folded = { 0.3f, -0.1f, 0.0f };
    const Case cases[] = {
        { voice, other, true, true, folded, folded, "both sides: the average" },
        { voice, silent, true, true, voice, voice, "right silent: left copied, not halved" },
        { silent, voice, true, true, voice, voice, "left silent: right copied" },
        { silent, silent, true, true, silent, silent, "both silent: the average" },
        { voice, other, true, false, voice, other, "mono check off" },
        { voice, other, false, true, voice, other, "output stage off" },
    };

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> buffer (2, 3);
        buffer.copyFrom (0, 0, c.left.data(), 3);
        buffer.copyFrom (1, 0, c.right.data(), 3);
        TamsioProcessor::applyMonoCheck (buffer, c.outputOn, c.monoCheckOn);
        SCOPED_TRACE (c.why);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ (buffer.getSample (0, i), c.expectedLeft[static_cast<size_t> (i)]);
            EXPECT_FLOAT_EQ (buffer.getSample (1, i), c.expectedRight[static_cast<size_t> (i)]);
        }
    }

    auto mono = testing_support::toBuffer (voice, 1);
    TamsioProcessor::applyMonoCheck (mono, true, true);
    EXPECT_EQ (mono.getSample (0, 0), voice[0]) << "a single channel is left alone";
}

TEST (OutputStage, LoudMaterialNeverLeavesAboveTheCeiling)
{
    const auto speech = loudSpeech();
    const auto right = testing_support::whiteNoise (static_cast<int> (speech.size()), 1.5f, 32);
    struct Case { double rate; float ceilingDb; float trimDb; bool monoCheck; };
    const Case cases[] = {
        { 48000.0, -1.0f, 0.0f, false }, { 48000.0, -0.1f, 6.0f, false }, { 48000.0, -6.0f, 6.0f, true },
        { 44100.0, -1.0f, 3.0f, false }, { 96000.0, -3.0f, 0.0f, true },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness harness (2, c.rate, 512);
        harness.setParameter ("ceiling", c.ceilingDb);
        harness.setParameter ("outputTrim", c.trimDb);
        harness.setParameter ("monoCheck", c.monoCheck ? 1.0f : 0.0f);
        const auto out = harness.run ({ speech, right }, 512);
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, ceiling " << c.ceilingDb << ", trim " << c.trimDb);
        // The factor 0.05 is 1 / 20, from decibels to amplitude: a ceiling of -1 dB allows a
        // largest sample of 0.891.
        EXPECT_LE (largestMagnitude (out), std::pow (10.0f, 0.05f * c.ceilingDb));
        // Averaging two unrelated sides can lower the peak by itself, so the lower bound is
        // checked just for the cases without the fold. For a ceiling of -1 dB the peak must then
        // lie above -2 dB, or 0.794.
        if (! c.monoCheck)
        {
            EXPECT_GT (largestMagnitude (out), std::pow (10.0f, 0.05f * (c.ceilingDb - 1.0f))) << "the limiter did not just mute";
        }
    }
}

TEST (OutputStage, SwitchedOffLoudMaterialIsOnlyDelayed)
{
    const auto speech = loudSpeech();
    ProcessorHarness harness (2);
    harness.switchStagesOff();
    harness.setParameter ("monoCheck", 1.0f); // needs the output stage on
    harness.prepare (48000.0, 512);

    // Exact but for the rounding of the de-clicker's resynthesis while it
    // fades to its dry line after the preparation.
    const auto out = harness.runMono (speech, 512);
    // The latency is read from the processor after the run and used as the offset between output
    // and input. Output before that index has no matching input sample, so the comparison starts
    // there.
    const auto latency = static_cast<size_t> (harness.processor.getLatencySamples());
    for (size_t i = latency; i < speech.size(); ++i)
        ASSERT_NEAR (out[0][i], speech[i - latency], 1.0e-6f) << i;
    EXPECT_EQ (harness.processor.meterReadings.limiterGrDb.load(), 0.0f);
    EXPECT_EQ (harness.processor.meterReadings.pauseGrDb.load(), 0.0f);
}

TEST (OutputStage, ReadingsShowTheLimiterAndTheGateOnlyWhileActive)
{
    const auto loud = testing_support::whiteNoise (24000, 1.5f, 34);
    const auto roomTone = testing_support::whiteNoise (96000, 0.0003f, 33); // about -75 dB RMS
    struct Case { bool masterOn; bool stageOn; bool expectReduction; };
    // Reduction is expected with both switches on. The other two cases turn off one switch each,
    // so that either the master or the stages' own switches must be enough to bring both readings
    // to exactly 0.
    for (const auto& c : { Case { true, true, true }, Case { false, true, false }, Case { true, false, false } })
    {
        ProcessorHarness harness (2);
        harness.setParameter ("auto", 0.0f); // the leveler would pull the loud part down first
        harness.setParameter ("masterActive", c.masterOn ? 1.0f : 0.0f);
        harness.setParameter ("outputOn", c.stageOn ? 1.0f : 0.0f);
        harness.setParameter ("gateOn", c.stageOn ? 1.0f : 0.0f);
        SCOPED_TRACE (testing::Message() << "master " << c.masterOn << ", stages " << c.stageOn);

        harness.runMono (loud, 512);
        // Read before the room tone runs, because that second run goes on in the same processor
        // and moves the reading again.
        const float limiterGrDb = harness.processor.meterReadings.limiterGrDb.load();
        harness.runMono (roomTone, 512);
        const float pauseGrDb = harness.processor.meterReadings.pauseGrDb.load();

        if (c.expectReduction)
        {
            EXPECT_GT (limiterGrDb, 1.0f);
            // With the default threshold of -42 dB, room tone at -75 dB lies 33 dB under it. The
            // gate's slope of 1.5 dB per dB would ask for almost 50 dB, so the default range of 18
            // dB is what limits the cut.
            EXPECT_NEAR (pauseGrDb, 18.0f, 0.1f) << "room tone far under the threshold: the full range";
        }
        else
        {
            EXPECT_EQ (limiterGrDb, 0.0f);
            EXPECT_EQ (pauseGrDb, 0.0f);
        }
    }
}
