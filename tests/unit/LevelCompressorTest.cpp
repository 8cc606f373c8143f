/*
 * Checks the compressor at three depths. The static rules come first: settings from density, the
 * knee curve and the lookahead length. Then whole buffers run through process, which works in
 * place, and level, gain reduction and learned makeup are compared with values worked out by hand
 * or with the input shifted by the lookahead. Finally the compressor and a reference
 * implementation get the same blocks and the same changes of setting, and their outputs must agree
 * within a tolerance. State carries over between process calls, so the order of calls in a test is
 * part of what it checks.
 */
#include "engine/dsp/LevelCompressor.h"
#include "tests/support/ReferenceLevelCompressor.h"
#include "tests/support/SameOutput.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double rate = 48000.0;

    // Leaves the switch and the voiced flag at their defaults. Tests that expect compression
    // without calling setEnabled rely on the compressor starting switched on.
    LevelCompressor preparedCompressor (LevelCompressor::Settings settings, int numChannels = 2)
    {
        LevelCompressor compressor;
        compressor.setSettings (settings);
        compressor.prepare (rate, numChannels);
        return compressor;
    }

    juce::AudioBuffer<float> constant (int numChannels, int numSamples, float value)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        // A new AudioBuffer does not clear its samples, so every channel has to be filled, even
        // for a value of zero.
        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);
        return buffer;
    }

    // Power is averaged first and turned into decibels once, hence the factor 10: a whole number
    // of cycles of a 0.5 sine averages 0.125, which is -9.03 dB. Digital silence gives minus
    // infinity, so callers measure stretches that hold signal.
    double rmsDb (const float* samples, int numSamples)
    {
        double sum = 0.0;
        for (int i = 0; i < numSamples; ++i)
            sum += static_cast<double> (samples[i]) * samples[i];
        return 10.0 * std::log10 (sum / numSamples);
    }
}

TEST (LevelCompressor, SettingsFollowTheDensity)
{
    struct Case { const char* what; float target; float density; float threshold; float ratio; };
    // The rows lie on two straight lines: threshold = target + 5.5 - 10.5 x density, and ratio =
    // 1.4 + 3.65 x density. For target -16 and density 0.45 that is -16 + 5.5 - 4.725 = -15.225 dB
    // and 1.4 + 1.6425 = 3.0425. The knee stays 8 dB wide throughout.
    const Case cases[] = {
        { "no density: gentle", -16.0f, 0.0f, -10.5f, 1.4f },
        { "the default density", -16.0f, 0.45f, -15.225f, 3.0425f },
        { "full density", -16.0f, 1.0f, -21.0f, 5.05f },
        { "ACX aims at -19 with density 0.2", -19.0f, 0.2f, -15.6f, 2.13f },
        { "the threshold follows the target", -12.0f, 1.0f, -17.0f, 5.05f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto settings = LevelCompressor::settingsForDensity (c.target, c.density);
        EXPECT_NEAR (settings.thresholdDb, c.threshold, 1.0e-4f);
        EXPECT_NEAR (settings.ratio, c.ratio, 1.0e-4f);
        EXPECT_EQ (settings.kneeDb, 8.0f);
    }
}

TEST (LevelCompressor, SoftKneeMeetsBothStraightLines)
{
    LevelCompressor compressor;
    // Threshold, ratio and knee width, in that order. The curve needs no prepare call, as
    // gainChangeDb depends on the settings alone here.
    compressor.setSettings ({ -20.0f, 3.0f, 8.0f });
    const float slope = -(1.0f - 1.0f / 3.0f);

    struct Case { const char* what; float levelDb; float expectedDb; };
    // The 8 dB knee spans -24 to -16 dB. Inside it the change is slope x (level + 24)^2 / 16,
    // which gives -0.67 dB at the threshold and -2.67 dB at the upper end, where the straight line
    // slope x (level + 20) gives the same value.
    const Case cases[] = {
        { "well under the knee", -40.0f, 0.0f },
        { "at the knee's lower end", -24.0f, 0.0f },
        { "at the threshold: a quarter of the knee's line", -20.0f, slope * 16.0f / 16.0f },
        { "at the knee's upper end, on the line", -16.0f, slope * 4.0f },
        { "above the knee, on the line", -10.0f, slope * 10.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (compressor.gainChangeDb (c.levelDb), c.expectedDb, 1.0e-4f) << c.what;

    // No step and no kink anywhere: neighbouring levels never differ by more
    // than the steepest slope allows.
    constexpr float step = 0.001f;
    // Each 0.001 dB step may change the gain by at most about 0.00068 dB: two thirds of the step,
    // 1% more, and a small allowance for float rounding.
    for (float level = -40.0f; level < 0.0f; level += step)
        ASSERT_LE (std::abs (compressor.gainChangeDb (level + step) - compressor.gainChangeDb (level)), std::abs (slope) * step * 1.01f + 1.0e-5f)
            << "at " << level << " dB";
}

TEST (LevelCompressor, LookaheadIsFiveMilliseconds)
{
    struct Case { double rate; int expected; };
    // 5 ms at 44.1 kHz is 220.5 samples, so this row also pins the rounding: 221, not 220.
    for (const auto& c : { Case { 44100.0, 221 }, Case { 48000.0, 240 }, Case { 96000.0, 480 }, Case { 192000.0, 960 } })
    {
        LevelCompressor compressor;
        compressor.prepare (c.rate, 2);
        EXPECT_EQ (compressor.getLookahead(), c.expected) << c.rate;
    }
    EXPECT_EQ (LevelCompressor().getLookahead(), 240) << "constructed for 48 kHz";
}

TEST (LevelCompressor, CompressesALoudToneByItsStaticCurve)
{
    // With a knee of 0 dB the curve is two straight lines, so the expected gain is simply -0.75 dB
    // for each decibel over the threshold.
    auto compressor = preparedCompressor ({ -20.0f, 4.0f, 0.0f });
    const auto input = testing_support::sine (1000.0, rate, 48000, 0.5f);
    auto buffer = testing_support::toBuffer (input, 2);
    compressor.process (buffer);

    // The detector mixes 0.7 of the RMS with 0.3 of the peak.
    const double detectorDb = 20.0 * std::log10 (0.7 * 0.5 / std::sqrt (2.0) + 0.3 * 0.5);
    const double expectedDb = compressor.gainChangeDb (static_cast<float> (detectorDb));
    const int tail = 4800;
    // Only the last 0.1 s counts, long after the attack. It holds 100 whole cycles of the tone and
    // the lookahead is 5 more, so the delay does not alter the RMS and needs no correction.
    const double measuredDb = rmsDb (buffer.getReadPointer (0, 48000 - tail), tail) - rmsDb (input.data() + 48000 - tail, tail);
    EXPECT_NEAR (measuredDb, expectedDb, 0.3);
    EXPECT_NEAR (compressor.getGainReductionDb(), -expectedDb, 0.3);
}

TEST (LevelCompressor, OppositeChannelsAreCompressedNotCancelled)
{
    auto compressor = preparedCompressor ({ -20.0f, 4.0f, 8.0f });
    auto buffer = testing_support::toBuffer (testing_support::sine (1000.0, rate, 24000, 0.5f), 2);
    // The second channel becomes the exact inverse of the first. A detector that summed the two
    // would read silence and reduce nothing.
    juce::FloatVectorOperations::negate (buffer.getWritePointer (1), buffer.getReadPointer (1), buffer.getNumSamples());
    compressor.process (buffer);
    EXPECT_GT (compressor.getGainReductionDb(), 6.0f);
}

TEST (LevelCompressor, MakeupGivesBackWhatVoicedMaterialLost)
{
    // A read-like tone: 0.4 s bursts at two levels, so the compression varies.
    std::vector<float> input;
    for (int burst = 0; burst < 25; ++burst)
    {
        // Each frequency (300, 340 and 380 Hz) completes whole cycles in 0.4 s, so the bursts join
        // near zero without a click. The two amplitudes are 8 dB apart.
        const auto part = testing_support::sine (300.0 + 40.0 * (burst % 3), rate, 19200, burst % 2 == 0 ? 0.5f : 0.2f);
        input.insert (input.end(), part.begin(), part.end());
    }
    const int numSamples = static_cast<int> (input.size());
    const int lastSeconds = 3 * 48000;

    struct Case { const char* what; bool voiced; };
    for (const auto& c : { Case { "voice: the makeup restores the level", true }, Case { "no voice: nothing learned, no makeup", false } })
    {
        SCOPED_TRACE (c.what);
        auto compressor = preparedCompressor ({ -20.0f, 4.0f, 8.0f });
        compressor.setVoiced (c.voiced);
        auto buffer = testing_support::toBuffer (input, 2);
        compressor.process (buffer);

        const int lookahead = compressor.getLookahead();
        const double changeDb = rmsDb (buffer.getReadPointer (0, numSamples - lastSeconds), lastSeconds)
                                - rmsDb (input.data() + numSamples - lastSeconds - lookahead, lastSeconds);
        EXPECT_GT (compressor.getGainReductionDb(), 4.0f) << "the reading excludes the makeup";
        if (c.voiced)
        {
            EXPECT_NEAR (changeDb, 0.0, 0.2);
            EXPECT_GT (compressor.getMakeupDb(), 3.0f);
        }
        else
        {
            EXPECT_LT (changeDb, -3.0);
            EXPECT_EQ (compressor.getMakeupDb(), 0.0f);
        }
    }
}

TEST (LevelCompressor, SilenceTeachesNoMakeup)
{
    // Voiced from the start, the frames leaving the delay first are silent:
    // there is no power to learn from, in blocks shorter and longer than the
    // delay alike.
    for (const int blockSize : { 64, 2048 })
    {
        SCOPED_TRACE (blockSize);
        auto compressor = preparedCompressor ({ -20.0f, 4.0f, 8.0f });
        compressor.setVoiced (true);
        auto silence = constant (2, blockSize, 0.0f);
        compressor.process (silence);
        EXPECT_EQ (compressor.getMakeupDb(), 0.0f);

        auto tone = testing_support::toBuffer (testing_support::sine (300.0, rate, blockSize, 0.5f), 2);
        compressor.process (tone);
        // A makeup derived from zero power could become infinite or NaN and spread to the samples,
        // so both output and makeup are checked.
        for (int i = 0; i < blockSize; ++i)
            ASSERT_TRUE (std::isfinite (tone.getSample (0, i))) << "sample " << i;
        EXPECT_TRUE (std::isfinite (compressor.getMakeupDb()));
    }
}

TEST (LevelCompressor, SwitchingOffCrossfadesIn10MsToTheDelayedInput)
{
    // A loud voiced tone teaches a makeup; a constant afterwards reaches no
    // detector past the side-chain high-pass, so only the makeup acts on it.
    auto compressor = preparedCompressor ({ -20.0f, 4.0f, 8.0f });
    compressor.setVoiced (true);
    auto loud = testing_support::toBuffer (testing_support::sine (300.0, rate, 96000, 0.5f), 2);
    compressor.process (loud);
    // Clearing the voiced flag holds the makeup learned so far. It has to stay fixed, because the
    // mix below is computed from the value read here.
    compressor.setVoiced (false);
    auto warmUp = constant (2, 48000, 0.1f);
    compressor.process (warmUp);
    const float makeup = juce::Decibels::decibelsToGain (compressor.getMakeupDb());
    // The mix is later divided by makeup - 1, so a makeup near unity would make that result
    // meaningless.
    ASSERT_GT (makeup, 1.5f);
    ASSERT_NEAR (warmUp.getSample (0, 47999), 0.1f * makeup, 1.0e-5f);

    compressor.setEnabled (false);
    // 480 samples are 10 ms, one time constant. As the input stays at 0.1, the delayed dry signal
    // is 0.1 too, whatever the lookahead. A makeup gain of 2 would leave the last sample near 0.1
    // x (1 + 0.368) = 0.137.
    auto buffer = constant (2, 480, 0.1f);
    compressor.process (buffer);
    EXPECT_EQ (compressor.getGainReductionDb(), 0.0f);

    // Output = dry + (makeup gain - 1) x mix: after 10 ms the mix is 1/e.
    const float mix = (buffer.getSample (0, 479) / 0.1f - 1.0f) / (makeup - 1.0f);
    EXPECT_NEAR (mix, std::exp (-1.0f), 2.0e-3f);
}

TEST (LevelCompressor, SwitchedOffItOnlyDelays)
{
    auto compressor = preparedCompressor ({ -30.0f, 4.0f, 8.0f });
    auto loud = testing_support::toBuffer (testing_support::sine (300.0, rate, 9600, 0.8f), 2);
    compressor.process (loud);

    compressor.setEnabled (false);
    const auto input = testing_support::whiteNoise (48000, 0.5f, 21);
    auto buffer = testing_support::toBuffer (input, 2);
    compressor.process (buffer);

    const int lookahead = compressor.getLookahead();
    // By sample 24000 the crossfade has run for 50 time constants. What is left of it is far below
    // float resolution, which is why exact equality can be asked for.
    for (int i = 24000; i < 48000; ++i)
        for (int channel = 0; channel < 2; ++channel)
            ASSERT_EQ (buffer.getSample (channel, i), input[static_cast<size_t> (i - lookahead)]) << "sample " << i;
}

TEST (LevelCompressor, ChannelsBeyondThePreparedOnesPassUntouched)
{
    auto compressor = preparedCompressor ({ -30.0f, 4.0f, 8.0f }, 2);
    const auto input = testing_support::sine (300.0, rate, 4800, 0.8f);
    auto buffer = testing_support::toBuffer (input, 3);
    compressor.process (buffer);

    // The third channel is not even delayed, so it runs ahead of the two prepared ones by the
    // lookahead.
    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (buffer.getSample (2, i), input[static_cast<size_t> (i)]);
    // The input at sample 100 is about -0.57, so a zero here can only come from the delay, which
    // starts out empty.
    EXPECT_EQ (buffer.getSample (0, 100), 0.0f); // still inside the lookahead
}

// The compressor's faster form against its first form, its setting moving
// every quarter of the material: the defaults on voice, the densest setting
// with the fastest times, a light setting on unvoiced material, then off.
TEST (LevelCompressor, GivesWhatItsFirstFormGives)
{
    using namespace testing_support;
    struct Setting { bool on, voiced; float density, attackMs, releaseMs; };
    // The last quarter returns to the first one's values with the switch off but voice still
    // flagged, so the fade-out starts from state built up under the other settings.
    const Setting quarters[] = {
        { true, true, 0.45f, 8.0f, 180.0f },
        { true, true, 1.0f, 2.0f, 60.0f },
        { true, false, 0.2f, 30.0f, 400.0f },
        { false, true, 0.45f, 8.0f, 180.0f },
    };

    forEachSameOutputCase ({ 1, 2 }, [&] (const SameOutputCase& c)
    {
        LevelCompressor compressor;
        compressor.prepare (c.sampleRate, c.numChannels());
        ReferenceLevelCompressor reference (c.sampleRate, c.numChannels());
        const auto settingsOf = [] (const Setting& s) { return LevelCompressor::settingsForDensity (-16.0f, s.density); };

        const auto output = runInBlocks (c.input, c.blockSize, [&] (juce::AudioBuffer<float>& block, int start)
        {
            // The setting is chosen by the block's first sample and holds for the whole block. The
            // reference run below uses the same rule, otherwise the two would change at different
            // samples.
            const auto& s = quarters[c.quarterOf (start)];
            compressor.setEnabled (s.on);
            compressor.setVoiced (s.voiced);
            compressor.setSettings (settingsOf (s));
            compressor.setAttack (s.attackMs);
            compressor.setRelease (s.releaseMs);
            compressor.process (block);
        });
        const auto expected = runInBlocks (c.input, c.blockSize, [&] (juce::AudioBuffer<float>& block, int start)
        {
            const auto& s = quarters[c.quarterOf (start)];
            reference.set (s.on, s.voiced, settingsOf (s), s.attackMs, s.releaseMs);
            reference.process (block);
        });
        EXPECT_LE (largestDifference (output, expected), sameOutputTolerance) << c.describe();
    });
}

// The same, switched on and off in eighths of the material with the setting
// moving each time, while voice comes and goes from block to block: the
// makeup learns in some blocks and holds in others, and the crossfade runs
// both ways.
TEST (LevelCompressor, GivesWhatItsFirstFormGivesAsItSwitchesAndVoiceComesAndGoes)
{
    using namespace testing_support;
    struct Setting { bool on; float density, attackMs, releaseMs; };
    // Three of the changes, into the second, fourth and seventh entries, flip only the switch, so
    // the crossfade is exercised apart from any change of curve or times. The fifth and eighth
    // entries change both at once.
    const Setting eighths[] = {
        { false, 0.45f, 8.0f, 180.0f },
        { true, 0.45f, 8.0f, 180.0f },
        { true, 1.0f, 2.0f, 60.0f },
        { false, 1.0f, 2.0f, 60.0f },
        { true, 0.0f, 30.0f, 400.0f },
        { true, 0.7f, 5.0f, 100.0f },
        { false, 0.7f, 5.0f, 100.0f },
        { true, 0.3f, 12.0f, 250.0f },
    };

    forEachSameOutputCase ({ 1, 2 }, [&] (const SameOutputCase& c)
    {
        LevelCompressor compressor;
        compressor.prepare (c.sampleRate, c.numChannels());
        ReferenceLevelCompressor reference (c.sampleRate, c.numChannels());
        const auto length = static_cast<long long> (c.input[0].size());
        // The 64-bit product keeps 8 x start from overflowing an int, and the cap keeps the index
        // inside the table. With 48000 samples, a block starting at 30000 gets index 5, the sixth
        // entry.
        const auto settingAt = [&] (int start) -> const Setting& { return eighths[std::min (7LL, 8LL * start / length)]; };
        // Two voiced blocks are followed by one unvoiced. The pattern counts blocks rather than
        // time, so the block size of the case sets how fast voice comes and goes.
        const auto voicedAt = [&] (int start) { return (start / c.blockSize) % 3 != 2; };
        const auto settingsOf = [] (const Setting& s) { return LevelCompressor::settingsForDensity (-16.0f, s.density); };

        const auto output = runInBlocks (c.input, c.blockSize, [&] (juce::AudioBuffer<float>& block, int start)
        {
            const auto& s = settingAt (start);
            compressor.setEnabled (s.on);
            compressor.setVoiced (voicedAt (start));
            compressor.setSettings (settingsOf (s));
            compressor.setAttack (s.attackMs);
            compressor.setRelease (s.releaseMs);
            compressor.process (block);
        });
        // The reference starts fresh and sees the whole input again in the same blocks. Both runs
        // derive switch, voice and settings from the block start alone, so neither depends on the
        // other having run.
        const auto expected = runInBlocks (c.input, c.blockSize, [&] (juce::AudioBuffer<float>& block, int start)
        {
            const auto& s = settingAt (start);
            reference.set (s.on, voicedAt (start), settingsOf (s), s.attackMs, s.releaseMs);
            reference.process (block);
        });
        EXPECT_LE (largestDifference (output, expected), sameOutputTolerance) << c.describe();
    });
}
