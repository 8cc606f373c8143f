/*
 * Checks the biquad filter through its frequency response, its coefficients and its
 * sample-by-sample output. Design functions write coefficients into a stage, and processSample
 * then runs one sample through the state chosen by its channel index. The tests also pin down how
 * coefficients and state relate: a redesign leaves the state alone, while prepareStates resizes
 * and clears it. The last two cover the frequency limit that keeps high designs stable at low
 * sample rates without shifting them at normal ones.
 */
#include "engine/dsp/BiquadStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
    using Design = std::function<void (BiquadStage&, double fs)>;

    struct MagnitudeCase
    {
        const char* what;
        Design design;
        double fs;
        double frequency;
        double magnitude;
        // Zero demands exact equality, as for the untouched stage; designed filters get room for
        // rounding.
        double tolerance;
    };
}

TEST (BiquadStage, DesignsHaveTheirTextbookMagnitudes)
{
    // 1 / sqrt(2): a second-order low-pass or high-pass has a gain equal to its Q at the corner,
    // so this value also appears as the expected -3 dB magnitude.
    const double q = 0.70710678;
    // The inner lambda captures bandQ by value because it runs after the outer call has returned.
    auto bandPass = [] (double bandQ) { return [bandQ] (BiquadStage& s, double fs) { designBandPass (s, fs, 6000, bandQ); }; };
    auto flatPeak = [] (BiquadStage& s, double fs) { designPeak (s, fs, 1000, 1.0, 0.0); };
    // The high-pass gain far below the corner falls with the square of the frequency: 0.01 Hz
    // against 100 Hz gives about 1e-8, inside the 1e-7 tolerance. The -6 dB peak expects
    // 10^(-0.3), about 0.501.
    const MagnitudeCase cases[] = {
        { "new stage is the identity, low", [] (BiquadStage&, double) {}, 48000, 20, 1.0, 0.0 },
        { "new stage is the identity, mid", [] (BiquadStage&, double) {}, 48000, 1234, 1.0, 0.0 },
        { "new stage is the identity, high", [] (BiquadStage&, double) {}, 48000, 23000, 1.0, 0.0 },
        { "high-pass is -3 dB at its corner", [q] (BiquadStage& s, double fs) { designHighPass (s, fs, 100, q); }, 48000, 100, 0.70710678, 1e-4 },
        { "high-pass tends to zero at DC", [q] (BiquadStage& s, double fs) { designHighPass (s, fs, 100, q); }, 48000, 0.01, 0.0, 1e-7 },
        { "low-pass is -3 dB at its corner", [q] (BiquadStage& s, double fs) { designLowPass (s, fs, 3400, q); }, 48000, 3400, 0.70710678, 1e-4 },
        { "low-pass passes DC", [q] (BiquadStage& s, double fs) { designLowPass (s, fs, 3400, q); }, 48000, 0.0, 1.0, 1e-12 },
        { "band-pass peaks at 0 dB, very wide", bandPass (0.1), 48000, 6000, 1.0, 1e-12 },
        { "band-pass peaks at 0 dB, wide", bandPass (0.3), 48000, 6000, 1.0, 1e-12 },
        { "band-pass peaks at 0 dB, narrow", bandPass (4.0), 48000, 6000, 1.0, 1e-12 },
        { "band-pass peaks at 0 dB, very narrow", bandPass (20.0), 44100, 6000, 1.0, 1e-12 },
        { "peak reaches its gain at the centre", [] (BiquadStage& s, double fs) { designPeak (s, fs, 1000, 1.0, -6.0); }, 44100, 1000, std::pow (10.0, -6.0 / 20.0), 1e-9 },
        { "peak of 0 dB is flat, low", flatPeak, 48000, 20, 1.0, 1e-12 },
        { "peak of 0 dB is flat, at the centre", flatPeak, 48000, 1000, 1.0, 1e-12 },
        { "peak of 0 dB is flat, high", flatPeak, 48000, 20000, 1.0, 1e-12 },
    };

    for (const auto& c : cases)
    {
        BiquadStage stage;
        c.design (stage, c.fs);
        EXPECT_NEAR (stage.magnitudeAt (c.fs, c.frequency), c.magnitude, c.tolerance) << c.what;
    }
}

TEST (BiquadStage, NewStagePassesItsInputUnchanged)
{
    BiquadStage stage;
    // Both channel indices are used without calling prepareStates first, so a new stage must
    // already accept them. The order mixes signs and sizes so that a leftover from an earlier
    // sample would show.
    for (const double x : { 0.5, -1.0, 0.0, 3.25, -1e-9 })
    {
        EXPECT_EQ (stage.processSample (x, 0), x);
        EXPECT_EQ (stage.processSample (x, 1), x);
    }
}

TEST (BiquadStage, ZeroGainPeakIsTheIdentityInItsCoefficients)
{
    BiquadStage stage;
    designPeak (stage, 48000, 2500, 0.8, 0.0);
    EXPECT_DOUBLE_EQ (stage.b0, 1.0);
    // With b0 at 1 and the other numerator coefficients equal to the denominator's, the two cancel
    // at every frequency.
    EXPECT_DOUBLE_EQ (stage.b1, stage.a1);
    EXPECT_DOUBLE_EQ (stage.b2, stage.a2);
}

TEST (BiquadStage, PrepareStatesKeepsAtLeastOneZeroPair)
{
    struct Case { int channels; int pairs; };
    for (const auto c : { Case { 0, 1 }, Case { -3, 1 }, Case { 1, 1 }, Case { 2, 2 }, Case { 5, 5 } })
    {
        BiquadStage stage;
        designLowPass (stage, 48000, 1000, 0.7);
        // Puts something into the states first, so the zeros checked below must come from
        // prepareStates.
        stage.processSample (1.0, 0);
        stage.processSample (1.0, 1);
        stage.prepareStates (c.channels);
        EXPECT_EQ (stage.numStates(), c.pairs);
        for (const auto& s : stage.states)
        {
            EXPECT_EQ (s.z1, 0.0);
            EXPECT_EQ (s.z2, 0.0);
        }
    }
}

TEST (BiquadStage, RedesignKeepsTheRunningState)
{
    BiquadStage stage;
    designLowPass (stage, 48000, 1000, 0.7);
    stage.processSample (0.5, 0);
    // A copy, not a reference: the comparison needs the values from before the redesign.
    const auto before = stage.states[0];
    designHighPass (stage, 48000, 200, 0.7);
    EXPECT_EQ (stage.states[0].z1, before.z1);
    EXPECT_EQ (stage.states[0].z2, before.z2);
}

TEST (BiquadStage, DesignsAboveNyquistStayStableAtLowRates)
{
    // 11 kHz at 16 kHz would put the poles outside the unit circle.
    for (const double fs : { 8001.0, 16000.0, 22050.0 })
    {
        BiquadStage peak, bandPass, highPass;
        // At 22050 Hz the 11 kHz request is only 25 Hz below half the rate; at the two lower rates
        // it lies beyond it.
        designPeak (peak, fs, 11000, 2.0, -12.0);
        designBandPass (bandPass, fs, 11000, 2.0);
        designHighPass (highPass, fs, 9500, 0.7);

        double y = 0.0;
        // A long run gives a pole only slightly outside the unit circle time to grow into view.
        for (int i = 0; i < 200000; ++i)
        {
            // A spike every seventh sample over a constant level excites low and high frequencies
            // together, with a mean of about -0.11.
            const double x = (i % 7 == 0) ? 1.0 : -0.3;
            y = highPass.processSample (bandPass.processSample (peak.processSample (x, 0), 0), 0);
            ASSERT_TRUE (std::isfinite (y)) << fs;
        }
        EXPECT_LT (std::abs (y), 10.0) << fs;
    }
}

TEST (BiquadStage, DesignsAtNormalRatesAreUntouchedByTheStabilityLimit)
{
    // Compared exactly: 11 kHz must come back unaltered, even at 44.1 kHz where half the rate is
    // 22.05 kHz.
    for (const double fs : { 44100.0, 48000.0, 96000.0 })
        EXPECT_EQ (stableDesignFrequency (fs, 11000.0), 11000.0);
}
