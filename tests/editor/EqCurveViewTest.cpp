/*
 * Checks the tone EQ curve against the audio the processor really puts out, then the view's own
 * rules: point spacing, pixel mapping, when the curve goes flat and which sample rate it uses. The
 * tests share one path: parameters are set on the harness, a view is built on its processor, and
 * responseDb() is read. Building the view already fills the curve; later changes to parameters,
 * learn state or rate are expected to show after syncFromParameters().
 */
#include "editor/views/EqCurveView.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace
{
    using testing_support::ProcessorHarness;
    using Settings = std::vector<std::pair<const char*, float>>;

    // Every stage but the tone EQ off, so the chain's response is the EQ's alone.
    const Settings onlyToneEq = { { "declickOn", 0.0f }, { "denoiseOn", 0.0f }, { "auto", 0.0f }, { "gateOn", 0.0f },
                                  { "deessOn", 0.0f }, { "outputOn", 0.0f }, { "monoCheck", 0.0f } };

    // Sets only the parameters named, on top of what the harness already holds, so a second call
    // adds to the first and wins where both name the same one.
    void apply (ProcessorHarness& harness, const Settings& settings)
    {
        for (const auto& [id, value] : settings)
            harness.setParameter (id, value);
    }

    // The chain's impulse response after the section mixes have settled.
    std::vector<float> impulseResponse (ProcessorHarness& harness, double sampleRate)
    {
        // Half a second of silence goes first, so that the impulse does not meet a filter whose
        // mix is still moving.
        harness.runMono (std::vector<float> (static_cast<size_t> (sampleRate / 2)), 512);
        // At 48 kHz this is 72000 samples, the impulse and its tail; anything still ringing after
        // 1.5 s is missing from the measured response.
        std::vector<float> impulse (static_cast<size_t> (sampleRate * 1.5));
        impulse[0] = 1.0f;
        return harness.runMono (impulse, 512)[0];
    }

    // Evaluates the Fourier sum at one exact frequency, so no FFT bin has to lie near the curve's
    // point. A delay in the chain changes only the phase, which std::abs drops; an impulse of 1
    // that comes back unchanged gives 0 dB.
    double magnitudeDbAt (const std::vector<float>& response, double frequencyHz, double sampleRate)
    {
        std::complex<double> sum;
        const double step = -2.0 * juce::MathConstants<double>::pi * frequencyHz / sampleRate;
        for (size_t n = 0; n < response.size(); ++n)
            sum += static_cast<double> (response[n]) * std::polar (1.0, step * static_cast<double> (n));
        return 20.0 * std::log10 (std::abs (sum));
    }
}

TEST (EqCurveView, CurveAgreesWithTheChainsToneEqOnAnImpulse)
{
    const std::pair<const char*, Settings> parameterSets[] = {
        { "the default clean high-pass", {} },
        { "presence at full lift", { { "eqClean", 0.0f }, { "eqPresence", 1.0f }, { "eqPresenceDb", 4.5f } } },
        { "deep de-mud with a high corner",
          { { "eqDeMud", 1.0f }, { "eqDeMudDb", -6.0f }, { "eqHpfHz", 160.0f } } },
        { "every section",
          { { "eqHpfHz", 120.0f }, { "eqDeMud", 1.0f }, { "eqDeMudDb", -3.0f }, { "eqPresence", 1.0f },
            { "eqPresenceDb", 3.0f }, { "eqAir", 1.0f }, { "eqAirDb", 4.5f } } },
    };

    for (const double sampleRate : { 44100.0, 48000.0 })
    {
        for (const auto& [what, settings] : parameterSets)
        {
            ProcessorHarness harness (2, sampleRate);
            apply (harness, onlyToneEq);
            apply (harness, settings);
            EqCurveView view (harness.processor);
            view.syncFromParameters();
            ASSERT_DOUBLE_EQ (view.getSampleRate(), sampleRate);

            const auto response = impulseResponse (harness, sampleRate);
            const auto curve = view.responseDb();
            int compared = 0;
            for (int i = 0; i < EqCurveView::numPoints; ++i)
            {
                const float curveDb = curve[static_cast<size_t> (i)];
                if (curveDb < EqCurveView::lowestShownDb || curveDb > EqCurveView::highestShownDb)
                    continue;
                const double frequency = EqCurveView::pointFrequency (i);
                EXPECT_NEAR (curveDb, magnitudeDbAt (response, frequency, sampleRate), 0.5)
                    << what << " at " << frequency << " Hz, " << sampleRate << " Hz";
                ++compared;
            }
            // Guards the skip above: a curve outside the shown range nearly everywhere would
            // otherwise pass with few or no comparisons.
            EXPECT_GT (compared, 30) << what;
        }
    }
}

TEST (EqCurveView, PointsSpan35HzTo18kHz)
{
    EXPECT_NEAR (EqCurveView::pointFrequency (0), 35.0, 1e-9);
    // The middle point is the geometric mean, about 793.7 Hz, as logarithmic spacing requires;
    // even spacing in Hz would put it at 9017.5 Hz.
    EXPECT_NEAR (EqCurveView::pointFrequency (24), std::sqrt (35.0 * 18000.0), 1e-6);
    EXPECT_NEAR (EqCurveView::pointFrequency (48), 18000.0, 1e-6);
}

TEST (EqCurveView, CurveIsClampedAndScaledToTheInnerHeight)
{
    struct Case
    {
        float db;
        int height;
        float expectedY;
        const char* why;
    };
    // Height 110: inner height 100, centre at 55, 9 dB span 46 px.
    const Case cases[] = {
        { 0.0f, 110, 55.0f, "0 dB on the centre line" },
        { 4.5f, 110, 32.0f, "+4.5 dB reaches 23 % of the inner height" },
        { -9.0f, 110, 101.0f, "-9 dB spans 46 %" },
        { -11.0f, 110, 105.0f, "the low end stops at the bottom of the inner area" },
        { -30.0f, 110, 105.0f, "far below, the same" },
        { 20.0f, 110, 55.0f - 46.0f * 7.0f / 9.0f, "cut at +7 dB" },
        { -12.0f, 20, 15.0f, "never below the inner area" },
        { 0.0f, 4, 5.0f, "a view without inner height draws at its top inset" },
    };
    // At height 110, +4.5 dB moves up by 4.5 / 9 x 46 = 23 px, so y = 55 - 23 = 32. -11 dB would
    // land near 111.2 and is held at 105, 5 px above the bottom. At height 20 the inner height is
    // 10, which puts that limit at 15.
    for (const auto& c : cases)
        EXPECT_NEAR (EqCurveView::pointY (c.db, c.height), c.expectedY, 1e-4) << c.why;
}

TEST (EqCurveView, FlatWhileTheToneEqIsOffOrALearnRuns)
{
    ProcessorHarness harness;
    harness.setParameter ("eqPresence", 1.0f);
    EqCurveView view (harness.processor);
    ASSERT_LT (view.responseDb()[0], -10.0f) << "the default high-pass cuts 35 Hz";

    harness.setParameter ("eqOn", 0.0f);
    view.syncFromParameters();
    for (const float db : view.responseDb())
        EXPECT_EQ (db, 0.0f);

    harness.setParameter ("eqOn", 1.0f);
    // The tone EQ is back on at this point, so a flat curve can only come from the learn state,
    // which is written directly without running any audio.
    harness.processor.noiseLearnState = static_cast<int> (NoiseLearnState::Learning);
    view.syncFromParameters();
    for (const float db : view.responseDb())
        EXPECT_EQ (db, 0.0f);

    harness.processor.noiseLearnState = static_cast<int> (NoiseLearnState::Learned);
    view.syncFromParameters();
    EXPECT_LT (view.responseDb()[0], -10.0f) << "the curve comes back when the learn ends";
}

TEST (EqCurveView, FollowsAParameterChangeOnTheNextSync)
{
    ProcessorHarness harness;
    harness.setParameter ("eqClean", 0.0f);
    harness.setParameter ("eqPresence", 1.0f);
    harness.setParameter ("eqPresenceDb", 1.5f);
    EqCurveView view (harness.processor);

    // Reads the curve afresh on each call, so the same lambda serves before and after the sync.
    auto peakDb = [&view]
    {
        const auto curve = view.responseDb();
        return *std::max_element (curve.begin(), curve.end());
    };
    EXPECT_NEAR (peakDb(), 1.5f, 0.1f);

    harness.setParameter ("eqPresenceDb", 4.5f);
    view.syncFromParameters();
    EXPECT_NEAR (peakDb(), 4.5f, 0.1f);
}

TEST (EqCurveView, PreparesAgainWhenTheSampleRateMoves)
{
    ProcessorHarness harness (2, 48000.0);
    harness.setParameter ("eqAir", 1.0f);
    harness.setParameter ("eqAirDb", 4.5f);
    EqCurveView view (harness.processor);
    ASSERT_DOUBLE_EQ (view.getSampleRate(), 48000.0);
    const float topAt48k = view.responseDb().back();

    harness.prepare (44100.0, 512);
    view.syncFromParameters();
    EXPECT_DOUBLE_EQ (view.getSampleRate(), 44100.0);
    EXPECT_NE (view.responseDb().back(), topAt48k) << "the bilinear shelf near 18 kHz depends on the rate";
    // Both checks are needed: a curve still computed at 48 kHz would pass this one, and a wildly
    // wrong curve would pass the one before.
    EXPECT_NEAR (view.responseDb().back(), topAt48k, 1.0f);
}

TEST (EqCurveView, StartsAt48kHzWhenTheProcessorHasNoUsableRate)
{
    ProcessorHarness harness;
    // Written after the harness is built and before the view, so the view's constructor already
    // meets the unusable rate.
    harness.processor.publishedSampleRate = 8000.0;
    EqCurveView view (harness.processor);
    EXPECT_DOUBLE_EQ (view.getSampleRate(), 48000.0);
    view.syncFromParameters();
    EXPECT_DOUBLE_EQ (view.getSampleRate(), 48000.0) << "a rate of 8 kHz or less is never taken";
}
