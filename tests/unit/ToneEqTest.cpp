/*
 * Tests the tone EQ on its own, both by asking for its response at single frequencies and by
 * running audio through its two processing steps. A test prepares an instance, sets the section
 * switches and gains, and then either calls reset() to have the switched sections at full strength
 * from the first sample or leaves it out to watch the fades. Exact comparisons are used where two
 * runs must do the same arithmetic, level windows where a filter's effect is measured.
 */
#include "engine/dsp/ToneEq.h"
#include "tests/support/SameOutput.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
    double toDb (double magnitude) { return 20.0 * std::log10 (magnitude); }

    ToneEq preparedEq (double rate = 48000.0, int channels = 2)
    {
        ToneEq eq;
        eq.prepare (rate, channels);
        return eq;
    }

    // Sets flags and nothing else: the section mixes catch up while audio is processed, or at once
    // in reset(). So reset() belongs after this call wherever a fade would blur the measurement.
    void switchSections (ToneEq& eq, bool hpf, bool deMud, bool presence, bool air)
    {
        eq.hpfOn = hpf;
        eq.deMudOn = deMud;
        eq.presenceOn = presence;
        eq.airOn = air;
    }

    void processBothSteps (ToneEq& eq, juce::AudioBuffer<float>& buffer)
    {
        eq.processCleanAndDeMud (buffer);
        eq.processPresenceAndAir (buffer);
    }

    // Covers [from, to), which must not be empty. The factor is 10 and not 20 because the mean of
    // squares is a power; silence gives minus infinity.
    double rmsDb (const float* samples, int from, int to)
    {
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += static_cast<double> (samples[i]) * samples[i];
        return 10.0 * std::log10 (sum / (to - from));
    }

    // Compares bytes, so +0 and -0 count as different and a NaN equals a NaN with the same bits.
    // The shape comes from a, so b must have at least as many channels and samples.
    bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
                return false;
        return true;
    }
}

TEST (ToneEq, SettersClampAndIgnoreMovesWithinTheirThreshold)
{
    using Setter = std::function<void (ToneEq&, float)>;
    using Getter = std::function<float (const ToneEq&)>;
    const Setter hpf = [] (ToneEq& eq, float v) { eq.setHpfFrequency (v); };
    const Setter deMud = [] (ToneEq& eq, float v) { eq.setDeMudGain (v); };
    const Setter presence = [] (ToneEq& eq, float v) { eq.setPresenceGain (v); };
    const Setter air = [] (ToneEq& eq, float v) { eq.setAirGain (v); };
    const Getter hpfHz = [] (const ToneEq& eq) { return eq.getHpfHz(); };
    const Getter deMudDb = [] (const ToneEq& eq) { return eq.getDeMudDb(); };
    const Getter presenceDb = [] (const ToneEq& eq) { return eq.getPresenceDb(); };
    const Getter airDb = [] (const ToneEq& eq) { return eq.getAirDb(); };

    struct Case
    {
        const char* what;
        Setter set;
        Getter get;
        float value;
        float stored;
    };
    // The threshold is measured from the value a prepared instance starts with, 80 Hz, -2.5 dB,
    // 1.5 dB and 1.5 dB: 80.05 Hz is 0.05 Hz away and ignored, 80.2 Hz is taken. Values out of
    // range are clamped and stored at the limit.
    const Case cases[] = {
        { "high-pass below its range", hpf, hpfHz, 30.0f, 40.0f },
        { "high-pass above its range", hpf, hpfHz, 200.0f, 160.0f },
        { "high-pass within 0.1 Hz", hpf, hpfHz, 80.05f, 80.0f },
        { "high-pass beyond 0.1 Hz", hpf, hpfHz, 80.2f, 80.2f },
        { "de-mud above 0 dB", deMud, deMudDb, 1.0f, 0.0f },
        { "de-mud below -6 dB", deMud, deMudDb, -10.0f, -6.0f },
        { "de-mud within 0.02 dB", deMud, deMudDb, -2.51f, -2.5f },
        { "de-mud beyond 0.02 dB", deMud, deMudDb, -2.53f, -2.53f },
        { "presence below 0 dB", presence, presenceDb, -1.0f, 0.0f },
        { "presence above 4.5 dB", presence, presenceDb, 9.0f, 4.5f },
        { "presence within 0.02 dB", presence, presenceDb, 1.515f, 1.5f },
        { "air above 4.5 dB", air, airDb, 6.0f, 4.5f },
        { "air within 0.02 dB", air, airDb, 1.49f, 1.5f },
        { "air beyond 0.02 dB", air, airDb, 1.47f, 1.47f },
    };

    for (const auto& c : cases)
    {
        auto eq = preparedEq();
        switchSections (eq, true, true, true, true);
        // A product of the response at three frequencies, one number that shifts when a section is
        // redesigned. The sections have to be on for their filters to count in it.
        const double before = eq.magnitudeAt (3000.0) * eq.magnitudeAt (100.0) * eq.magnitudeAt (12000.0);
        c.set (eq, c.value);
        const double after = eq.magnitudeAt (3000.0) * eq.magnitudeAt (100.0) * eq.magnitudeAt (12000.0);

        const bool moved = c.stored != c.get (preparedEq());
        EXPECT_EQ (c.get (eq), c.stored) << c.what;
        EXPECT_EQ (before != after, moved) << c.what << ": redesigned exactly when the value moved";
    }
}

TEST (ToneEq, ZeroDeMudMakesItsStagesTheIdentity)
{
    auto eq = preparedEq();
    switchSections (eq, false, true, false, false);
    // Clamped to 0 dB, so the section is on but has nothing to cut.
    eq.setDeMudGain (1.0f);
    for (const double f : { 20.0, 125.0, 260.0, 1000.0, 15000.0 })
        EXPECT_NEAR (eq.magnitudeAt (f), 1.0, 1e-12) << f;
}

TEST (ToneEq, EverythingOffLeavesAudioAndStatesUntouched)
{
    auto used = preparedEq();
    // With enabled off, reset() takes the mixes to zero, so no fade-out is left to alter the
    // samples.
    used.enabled = false;
    used.reset();
    const auto input = testing_support::toBuffer (testing_support::whiteNoise (4096, 0.5f), 2);
    auto buffer = input;
    processBothSteps (used, buffer);
    EXPECT_TRUE (bitIdentical (buffer, input));

    // Frozen states: switched on now, it behaves exactly like a fresh instance.
    auto fresh = preparedEq();
    for (auto* eq : { &used, &fresh })
    {
        eq->enabled = true;
        switchSections (*eq, true, true, true, true);
        eq->reset();
    }
    auto a = input, b = input;
    processBothSteps (used, a);
    processBothSteps (fresh, b);
    EXPECT_TRUE (bitIdentical (a, b));
}

TEST (ToneEq, CleanHighPassKeepsSpeechAndCutsRumble)
{
    struct Case { double frequency; double lowestDb; double highestDb; };
    for (const auto c : { Case { 1000.0, -0.05, 0.05 }, Case { 40.0, -100.0, -15.0 } })
    {
        auto eq = preparedEq();
        switchSections (eq, true, false, false, false);
        // Puts the high-pass at full mix from the first sample; the half that is measured then has
        // half a second of settling before it.
        eq.reset();
        const int n = 48000;
        auto buffer = testing_support::toBuffer (testing_support::sine (c.frequency, 48000.0, n, 0.5f), 1);
        // Taken first, since processing overwrites the buffer.
        const double inputDb = rmsDb (buffer.getReadPointer (0), n / 2, n);
        eq.processCleanAndDeMud (buffer);
        const double change = rmsDb (buffer.getReadPointer (0), n / 2, n) - inputDb;
        EXPECT_GT (change, c.lowestDb) << c.frequency;
        EXPECT_LT (change, c.highestDb) << c.frequency;
    }
}

TEST (ToneEq, SwitchingASectionFadesItInOverTenMilliseconds)
{
    auto eq = preparedEq();
    EXPECT_EQ (eq.getPresenceMix(), 0.0f);
    eq.presenceOn = true;
    // 480 samples are 10 ms at 48 kHz, which is the time constant and not the full length of the
    // fade: the mix has then covered 1 - 1/e, about 0.632. No reset() here, as it would skip the
    // fade.
    auto buffer = testing_support::toBuffer (testing_support::whiteNoise (480, 0.1f), 2);
    eq.processPresenceAndAir (buffer);
    EXPECT_NEAR (eq.getPresenceMix(), 1.0 - std::exp (-1.0), 0.005);

    eq.presenceOn = false;
    auto longer = testing_support::toBuffer (testing_support::whiteNoise (48000, 0.1f), 2);
    eq.processPresenceAndAir (longer);
    EXPECT_LT (eq.getPresenceMix(), 0.0001f);
}

TEST (ToneEq, ResetSnapsMixesToTheirSwitches)
{
    auto eq = preparedEq();
    switchSections (eq, false, true, true, false);
    eq.reset();
    EXPECT_EQ (eq.getHpfMix(), 0.0f);
    EXPECT_EQ (eq.getDeMudMix(), 1.0f);
    EXPECT_EQ (eq.getPresenceMix(), 1.0f);
    EXPECT_EQ (eq.getAirMix(), 0.0f);

    eq.enabled = false;
    eq.reset();
    EXPECT_EQ (eq.getDeMudMix(), 0.0f);
    EXPECT_EQ (eq.getPresenceMix(), 0.0f);
}

TEST (ToneEq, RatesOfEightKilohertzOrLessDesignForFortyEight)
{
    for (const double rate : { 8000.0, 0.0, -44100.0 })
    {
        auto low = preparedEq (rate);
        auto reference = preparedEq (48000.0);
        EXPECT_EQ (low.getSampleRate(), 48000.0);
        for (auto* eq : { &low, &reference })
            switchSections (*eq, true, true, true, true);
        // Exact equality holds because both instances design from 48000, so the same arithmetic
        // runs twice.
        for (const double f : { 50.0, 260.0, 2800.0, 9500.0 })
            EXPECT_EQ (low.magnitudeAt (f), reference.magnitudeAt (f)) << rate << " at " << f;
    }
}

TEST (ToneEq, ChannelsBeyondThePreparedCountPass)
{
    auto eq = preparedEq (48000.0, 1);
    switchSections (eq, true, true, true, true);
    eq.reset();
    const auto input = testing_support::toBuffer (testing_support::whiteNoise (2048, 0.3f), 2);
    auto buffer = input;
    processBothSteps (eq, buffer);
    // The first channel must change, or the check on the second would also pass with an EQ that
    // did nothing.
    EXPECT_NE (std::memcmp (buffer.getReadPointer (0), input.getReadPointer (0), 2048 * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (buffer.getReadPointer (1), input.getReadPointer (1), 2048 * sizeof (float)), 0);
}

// A cookbook shelf reaches half its gain at its corner: the air shelf's corner
// stays at 9500 Hz where the rate allows it and drops to 0.45 x fs below.
TEST (ToneEq, AirShelfCornerStaysBelowNyquist)
{
    struct Case { double rate; double cornerHz; };
    // At 22050 Hz, 0.45 x fs is 9922.5 Hz, so 9500 Hz still holds; at 16000 Hz it is 7200 Hz and
    // takes over. Half of 4.5 dB is 2.25 dB.
    for (const auto c : { Case { 44100.0, 9500.0 }, Case { 48000.0, 9500.0 }, Case { 96000.0, 9500.0 },
                          Case { 22050.0, 9500.0 }, Case { 16000.0, 7200.0 }, Case { 11025.0, 4961.25 } })
    {
        auto eq = preparedEq (c.rate);
        switchSections (eq, false, false, false, true);
        eq.setAirGain (4.5f);
        EXPECT_NEAR (toDb (eq.magnitudeAt (c.cornerHz)), 2.25, 1e-9) << c.rate;
    }
}

TEST (ToneEq, FullSettingsStayFiniteAtLowRates)
{
    for (const double rate : { 8001.0, 11025.0, 16000.0, 22050.0 })
    {
        auto eq = preparedEq (rate);
        switchSections (eq, true, true, true, true);
        eq.setHpfFrequency (160.0f);
        eq.setDeMudGain (-6.0f);
        eq.setPresenceGain (4.5f);
        eq.setAirGain (4.5f);
        eq.reset();

        auto buffer = testing_support::toBuffer (testing_support::whiteNoise (static_cast<int> (rate) * 10, 0.9f), 2);
        processBothSteps (eq, buffer);
        EXPECT_LT (buffer.getMagnitude (0, buffer.getNumSamples()), 4.0f) << rate;
        // A NaN can slip through a peak search, as comparisons with it are false, but it stays in
        // a sum of squares.
        EXPECT_TRUE (std::isfinite (buffer.getRMSLevel (0, 0, buffer.getNumSamples()))) << rate;
    }
}

// Stereo runs both channels side by side; each channel alone, through the
// one-channel path that stereo used to take too, is the yardstick. Every
// section is on, and the de-mud and air sections switch midway, so the fades
// are compared as well.
TEST (ToneEq, StereoGivesWhatEachChannelGivesAlone)
{
    using namespace testing_support;
    forEachSameOutputCase ({ 2 }, [] (const SameOutputCase& c)
    {
        const auto runEq = [&c] (const Channels& signal)
        {
            // A fresh instance for each run, prepared for as many channels as the signal has, so a
            // single channel takes the one-channel path.
            auto eq = preparedEq (c.sampleRate, static_cast<int> (signal.size()));
            return runInBlocks (signal, c.blockSize, [&] (juce::AudioBuffer<float>& block, int start)
            {
                // The switches move on a block boundary, and both runs use the same block size, so
                // their fades start on the same sample.
                const bool secondHalf = c.quarterOf (start) >= 2;
                switchSections (eq, true, ! secondHalf, true, secondHalf);
                // Repeated for each block, but from the second block on the values lie within the
                // setters' thresholds and change nothing.
                eq.setHpfFrequency (110.0f);
                eq.setDeMudGain (-4.0f);
                eq.setPresenceGain (3.0f);
                eq.setAirGain (4.0f);
                processBothSteps (eq, block);
            });
        };

        const Channels alone { runEq ({ c.input[0] })[0], runEq ({ c.input[1] })[0] };
        EXPECT_LE (largestDifference (runEq (c.input), alone), sameOutputTolerance) << c.describe();
    });
}
