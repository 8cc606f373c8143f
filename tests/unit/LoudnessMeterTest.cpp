/*
 * Checks the loudness meter against libebur128 and against values worked out by hand. Most tests
 * prepare a meter, process a whole signal in one call and then read its public power fields, so
 * what they see is the state after the last sample. Signals last long enough for the smoothed
 * powers to settle before they are compared. The floor is tested apart from loudness, with
 * constant levels whose power is simply their square.
 */
#include "engine/dsp/LoudnessMeter.h"
#include "engine/dsp/CorrelatedMono.h"
#include "tests/support/TestHelpers.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace
{
    // The offset of -0.691 dB is the one BS.1770 adds to the summed K-weighted power, so a power
    // of 1 reads -0.691 LUFS. A power of zero would give minus infinity, so this is for use after
    // a signal has been processed.
    double loudnessOf (const LoudnessMeter& meter) { return 10.0 * std::log10 (meter.kPower) - 0.691; }

    // Voss-McCartney style pink noise, good enough for a broadband check.
    std::vector<float> pinkNoise (int numSamples, float amplitude, unsigned seed)
    {
        // A fixed seed repeats the same noise on each run, and two different seeds give channels
        // that are unrelated to each other.
        std::mt19937 generator (seed);
        std::uniform_real_distribution<float> white (-1.0f, 1.0f);
        std::vector<float> out (static_cast<size_t> (numSamples));
        float b0 = 0, b1 = 0, b2 = 0;
        for (auto& sample : out)
        {
            const float w = white (generator);
            // Three one-pole low-passes with poles from slow (0.998) to fast (0.57) overlap, and
            // their sum with some direct white noise falls by roughly 3 dB per octave. They start
            // at zero, so the lowest frequencies need a moment to build up.
            b0 = 0.99765f * b0 + w * 0.0990460f;
            b1 = 0.96300f * b1 + w * 0.2965164f;
            b2 = 0.57000f * b2 + w * 1.0526913f;
            sample = amplitude * (b0 + b1 + b2 + w * 0.1848f) * 0.25f;
        }
        return out;
    }

    // Our K-weighted loudness after settling against libebur128's momentary
    // loudness of the same signal in every channel.
    void expectAgreesWithReference (const char* what, const std::vector<float>& signal, int channels, double rate)
    {
        LoudnessMeter meter;
        meter.prepare (rate);
        meter.process (testing_support::toBuffer (signal, channels));

        // Mode M gives the loudness of the last 400 ms, so the reference ignores the start of the
        // signal just as the settled meter has forgotten it.
        auto* state = ebur128_init (static_cast<unsigned> (channels), static_cast<unsigned long> (rate), EBUR128_MODE_M);
        std::vector<float> interleaved;
        for (const float sample : signal)
            interleaved.insert (interleaved.end(), static_cast<size_t> (channels), sample);
        // The count is in frames, not samples: with two channels the interleaved vector holds
        // twice signal.size() values, and passing its own size would read past the end.
        ebur128_add_frames_float (state, interleaved.data(), signal.size());
        double reference = 0.0;
        ebur128_loudness_momentary (state, &reference);
        ebur128_destroy (&state);

        EXPECT_NEAR (loudnessOf (meter), reference, 0.1) << what << ", " << channels << " channels at " << rate;
    }

    // Takes an rms level and returns a peak amplitude, which for a sine is the square root of 2
    // higher: -20 dB gives 0.1 * 1.414 = 0.141, and -3 dB gives about 1.001.
    float dbfsSine (float rmsDb) { return std::pow (10.0f, rmsDb / 20.0f) * std::sqrt (2.0f); }
}

TEST (LoudnessMeter, SteadySignalsAgreeWithAnIndependentMeter)
{
    using Signal = std::function<std::vector<float> (double rate, int numSamples)>;
    struct Case { const char* what; Signal signal; };
    const Case cases[] = {
        { "997 Hz at -3 dBFS", [] (double fs, int n) { return testing_support::sine (997, fs, n, dbfsSine (-3.0f)); } },
        { "997 Hz at -20 dBFS", [] (double fs, int n) { return testing_support::sine (997, fs, n, dbfsSine (-20.0f)); } },
        { "997 Hz at -40 dBFS", [] (double fs, int n) { return testing_support::sine (997, fs, n, dbfsSine (-40.0f)); } },
        { "60 Hz at -20 dBFS", [] (double fs, int n) { return testing_support::sine (60, fs, n, dbfsSine (-20.0f)); } },
        { "pink noise", [] (double, int n) { return pinkNoise (n, 0.3f, 3); } },
    };

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            // Four seconds are ten times the 400 ms time constant, which leaves about e^-10 of the
            // starting error, far below the 0.1 dB tolerance. The signal is built anew for each
            // rate so that its frequency stays the same.
            const auto signal = c.signal (rate, static_cast<int> (rate * 4));
            for (const int channels : { 1, 2 })
                expectAgreesWithReference (c.what, signal, channels, rate);
        }
}

TEST (LoudnessMeter, FullScaleSineReadsMinusThreeLufs)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    // A sine of peak 1 has a mean square of 0.5, or -3.01 dB. Near 1 kHz the K-weighting lifts it
    // by about 0.69 dB, which the offset in loudnessOf takes off again.
    meter.process (testing_support::toBuffer (testing_support::sine (997, 48000, 48000 * 4, 1.0f), 1));
    EXPECT_NEAR (loudnessOf (meter), -3.0, 0.1);
}

TEST (LoudnessMeter, CorrelatedMonoRule)
{
    struct Case { const char* what; std::vector<double> frame; double value; };
    // A plain mean would lose power when channels disagree: 0.5 and -0.5 would give 0, and -0.6
    // beside silence would give -0.3. The scaled rms gives 0.707 and -0.6 instead. The factor is
    // written as 1.41421356 because the exact root would differ by about 1e-9, more than the
    // tolerance of 1e-12.
    const Case cases[] = {
        { "mono is the sample", { -0.7 }, -0.7 },
        { "identical channels give the sample", { 0.4, 0.4 }, 0.4 },
        { "opposite channels give the scaled rms, positive", { 0.5, -0.5 }, 0.5 * 1.41421356 },
        { "one silent channel keeps the sign", { -0.6, 0.0 }, -0.6 / std::sqrt (2.0) * 1.41421356 },
        { "close channels give the mean", { 0.5, 0.4 }, 0.45 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (CorrelatedMono::value (c.frame.data(), static_cast<int> (c.frame.size())), c.value, 1e-12) << c.what;
}

TEST (LoudnessMeter, FloorIsTheFifteenthPercentileOfStoredBlocks)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    // 50 ms at 48 kHz. Each call carries one constant level, so the block's power is that level
    // squared. The floor must come from the unweighted signal for this to work, as K-weighting
    // would filter a constant away.
    const int block = 2400;

    // Three blocks are not enough for a floor; the fourth gives the smallest.
    std::vector<float> levels = { 0.1f, 0.05f, 0.2f, 0.3f };
    for (size_t b = 0; b < levels.size(); ++b)
    {
        meter.process (testing_support::toBuffer (std::vector<float> (block, levels[b]), 1));
        if (b < 3)
        {
            // Until enough blocks are stored the floor holds its default of 1e-6, which is -60 dB.
            EXPECT_DOUBLE_EQ (meter.floorPower, 1e-6);
        }
    }
    EXPECT_NEAR (meter.floorPower, 0.05 * 0.05, 1e-9);

    // With 120 stored blocks the floor is the 19th smallest.
    meter.reset();
    // The levels rise from 0.001 to 0.120. Fifteen per cent of 120 is 18, so 18 values lie below
    // the floor and the next one, 0.019, is it.
    for (int b = 0; b < 120; ++b)
        meter.process (testing_support::toBuffer (std::vector<float> (block, 0.001f * static_cast<float> (b + 1)), 1));
    EXPECT_NEAR (meter.floorPower, std::pow (0.019, 2.0), 1e-9);
}

TEST (LoudnessMeter, SilenceStoresNothingAndPowersDecay)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    meter.process (testing_support::toBuffer (testing_support::whiteNoise (48000, 0.1f), 1));
    const double floorBefore = meter.floorPower;
    const double shortBefore = meter.shortPower;
    // If silent blocks were stored, three seconds of them would pull the percentile down to zero.
    // The exact comparison below shows that the floor did not move at all, while the short power
    // fell by more than 30 dB.
    meter.process (testing_support::toBuffer (std::vector<float> (48000 * 3, 0.0f), 1));
    EXPECT_EQ (meter.floorPower, floorBefore);
    EXPECT_LT (meter.shortPower, shortBefore * 1e-3);
    // This also fails for NaN, since any comparison with NaN is false.
    EXPECT_GE (meter.kPower, 0.0);
}

TEST (LoudnessMeter, StereoOfAnyCorrelationReadsWhatBs1770Reads)
{
    // A centred voice, a polarity-flipped channel, one silent channel and two
    // unrelated channels: the K-weighted power sums the channels every time.
    const int n = 48000 * 4;
    const auto a = pinkNoise (n, 0.2f, 21);
    const auto b = pinkNoise (n, 0.2f, 22);
    // Summed to mono, this pair would cancel to silence, so a meter that mixes before it measures
    // would fail here.
    auto flipped = a;
    for (auto& sample : flipped)
        sample = -sample;
    const std::vector<float> silent (a.size(), 0.0f);

    // The references stay valid because the four vectors are declared before the cases and outlive
    // them.
    struct Case { const char* what; const std::vector<float>& left; const std::vector<float>& right; };
    const Case cases[] = {
        { "identical channels", a, a },
        { "opposite polarity", a, flipped },
        { "one silent channel", a, silent },
        { "unrelated channels", a, b },
    };

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> buffer (2, n);
        buffer.copyFrom (0, 0, c.left.data(), n);
        buffer.copyFrom (1, 0, c.right.data(), n);
        LoudnessMeter meter;
        meter.prepare (48000.0);
        meter.process (buffer);

        auto* state = ebur128_init (2, 48000, EBUR128_MODE_M);
        std::vector<float> interleaved;
        for (int i = 0; i < n; ++i)
            interleaved.insert (interleaved.end(), { c.left[static_cast<size_t> (i)], c.right[static_cast<size_t> (i)] });
        ebur128_add_frames_float (state, interleaved.data(), static_cast<size_t> (n));
        double reference = 0.0;
        ebur128_loudness_momentary (state, &reference);
        ebur128_destroy (&state);

        EXPECT_NEAR (loudnessOf (meter), reference, 0.15) << c.what; // noise: one-pole against a 400 ms window
    }
}

TEST (LoudnessMeter, FastLoudnessReadsTheSameAndFallsEightTimesFaster)
{
    // On a steady tone both K-weighted powers settle to the same value; in
    // the silence after it the 50 ms one loses 10 dB in 115 ms, the 400 ms one
    // in 0.92 s.
    for (const int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        LoudnessMeter meter;
        meter.prepare (48000.0);
        // Two seconds are five time constants of the 400 ms power, which leaves it about 0.03 dB
        // short of its final value, inside the 0.05 dB allowed.
        meter.process (testing_support::toBuffer (testing_support::sine (1000.0, 48000.0, 96000, 0.3f), channels));
        EXPECT_NEAR (10.0 * std::log10 (meter.fastKPower / meter.kPower), 0.0, 0.05);

        const double steadyFast = meter.fastKPower, steadySlow = meter.kPower;
        // A one-pole power falls by 10 dB in ln 10 = 2.303 time constants: 50 ms * 2.303 = 115.1
        // ms, or 5526 samples at 48 kHz.
        meter.process (testing_support::toBuffer (std::vector<float> (5526, 0.0f), channels));
        EXPECT_NEAR (10.0 * std::log10 (meter.fastKPower / steadyFast), -10.0, 0.3);
        // The slow power needs 0.921 s for 10 dB, so in the same 115 ms it loses only about 1.25
        // dB.
        EXPECT_NEAR (10.0 * std::log10 (meter.kPower / steadySlow), -10.0 * 0.115 / 0.921, 0.1);
    }
}

TEST (LoudnessMeter, FloorOfTheChannelMeanCountsEveryChannelAlike)
{
    // Stereo with the voice on one side only: the correlated mono value keeps
    // its whole power, the mean of the two channels' powers half of it; a
    // centred signal reads the same either way.
    const std::vector<float> level (2400 * 8, 0.1f);
    const std::vector<float> silent (level.size(), 0.0f);
    struct Case { const char* what; const std::vector<float>& right; LoudnessMeter::FloorPower rule; double expected; };
    const Case cases[] = {
        { "one-sided, correlated mono", silent, LoudnessMeter::FloorPower::correlatedMono, 0.01 },
        { "one-sided, channel mean", silent, LoudnessMeter::FloorPower::channelMean, 0.005 },
        { "centred, correlated mono", level, LoudnessMeter::FloorPower::correlatedMono, 0.01 },
        { "centred, channel mean", level, LoudnessMeter::FloorPower::channelMean, 0.01 },
    };

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> buffer (2, static_cast<int> (level.size()));
        buffer.copyFrom (0, 0, level.data(), buffer.getNumSamples());
        buffer.copyFrom (1, 0, c.right.data(), buffer.getNumSamples());
        LoudnessMeter meter;
        meter.setFloorPower (c.rule);
        meter.prepare (48000.0);
        meter.process (buffer);
        EXPECT_NEAR (meter.floorPower, c.expected, 1.0e-5) << c.what;
    }
}
