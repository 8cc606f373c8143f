/*
 * Feeds synthetic signals to FineTruePeakDetector and compares its peaks with a finer oversampled
 * meter as the reference and with TruePeakDetector as the lower limit. The helpers pad the signals
 * with silence so that delayed peaks still come out before the maximum is taken. The level passed
 * with each block is a gate: estimates that reach it have to be exact, while lower ones need only
 * stay below it. A lone spike then pins down the delay and the clearing of the history.
 */
#include "engine/dsp/FineTruePeakDetector.h"
#include "engine/dsp/TruePeakDetector.h"
#include "tests/support/OversampledPeakMeter.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    // Returns delaySamples more estimates than there are input samples, and they lag the input by
    // that delay. A level of 0 leaves nothing below the gate, which gives the full estimates.
    std::vector<float> estimatesOf (std::vector<float> x, double rate, float level)
    {
        x.resize (x.size() + FineTruePeakDetector::delaySamples, 0.0f); // the last stretches come out
        FineTruePeakDetector detector;
        detector.prepare (rate);
        std::vector<float> peaks (x.size());
        // Uneven pieces: the estimates must not depend on how the samples arrive.
        for (size_t start = 0, piece = 1; start < x.size(); start += piece, piece = piece * 7 % 300 + 1)
        {
            // Piece sizes run 1, 8, 57, 100, 101, 108 and so on. The remainder plus one stays
            // within 1..300, so the loop keeps advancing, and the minimum trims the last piece to
            // what is left.
            const auto n = std::min (piece, x.size() - start);
            detector.pushBlock (x.data() + start, static_cast<int> (n), peaks.data() + start, level);
        }
        return peaks;
    }

    float meterReading (std::vector<float> x, double rate)
    {
        x.resize (x.size() + 64, 0.0f);
        TruePeakDetector meter;
        meter.prepare (rate);
        std::vector<float> peaks (x.size());
        meter.pushBlock (x.data(), static_cast<int> (x.size()), peaks.data());
        return *std::max_element (peaks.begin(), peaks.end());
    }

    double largest (const std::vector<float>& x) { return *std::max_element (x.begin(), x.end()); }
    double db (double linear) { return 20.0 * std::log10 (linear); }

    struct Material
    {
        std::string name;
        std::vector<float> samples;
    };

    // Material whose peaks lie between samples and whose highs reach the top
    // of the band, where a short interpolator reads low.
    std::vector<Material> materials()
    {
        const int length = 12000;
        std::vector<Material> out;
        out.push_back ({ "white noise", testing_support::whiteNoise (length, 0.5f, 9) });
        std::vector<float> square (length), quarterRate (length), spike (length, 0.0f);
        for (int i = 0; i < length; ++i)
        {
            // The level flips every 37 samples. Limited to the band, such a jump overshoots, so
            // the true peak lies above the 0.5 of the samples.
            square[static_cast<size_t> (i)] = (i / 37) % 2 == 0 ? 0.5f : -0.5f;
            // The samples fall at 45, 135, 225 and 315 degrees, so all of them measure about 0.354
            // while the sine peaks at 0.5, some 3 dB higher.
            quarterRate[static_cast<size_t> (i)] = static_cast<float> (0.5 * std::sin (0.5 * pi * i + 0.25 * pi));
        }
        spike[6000] = 0.5f;
        out.push_back ({ "square with edges between samples", square });
        out.push_back ({ "a quarter of the rate at 45 degrees", quarterRate });
        out.push_back ({ "a lone sample", spike });
        return out;
    }
}

TEST (FineTruePeakDetector, ReadsTheBandLimitedPeakAndNeverLessThanTheMetersGrid)
{
    const testing_support::OversampledPeakMeter sixteenTimes;
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
        for (const auto& m : materials())
        {
            const double fine = largest (estimatesOf (m.samples, rate, 0.0f));
            SCOPED_TRACE (m.name + " at " + std::to_string (static_cast<int> (rate)));
            // 0.035 dB is a deviation of about 0.4 percent in either direction.
            EXPECT_NEAR (db (fine), db (sixteenTimes.peak (m.samples)), 0.035);
            // No tolerance here: the fine estimate may not fall below the coarser meter by even a
            // rounding step.
            EXPECT_GE (fine, meterReading (m.samples, rate));
        }
}

TEST (FineTruePeakDetector, TheGateSkipsOnlyStretchesThatCannotReachTheLevel)
{
    // A level a little over what the material reaches, and one well under it.
    for (const auto& m : materials())
    {
        const auto ungated = estimatesOf (m.samples, 48000.0, 0.0f);
        for (const double levelDb : { 0.1, -1.0, -4.0 })
        {
            // At +0.1 dB the level is about 1.012 times the largest estimate, so all stretches
            // take the lower branch. At -1 and -4 dB it is about 0.89 and 0.63 times, so the
            // loudest stretches have to match exactly.
            const auto level = static_cast<float> (largest (ungated) * std::pow (10.0, levelDb / 20.0));
            const auto gated = estimatesOf (m.samples, 48000.0, level);
            for (size_t i = 0; i < gated.size(); ++i)
            {
                if (ungated[i] >= level)
                    ASSERT_EQ (gated[i], ungated[i]) << m.name << ", stretch " << i;
                else
                    ASSERT_LT (gated[i], level) << m.name << ", stretch " << i;
            }
        }
    }
}

TEST (FineTruePeakDetector, EstimatesTheStretchItsDelayBackAndForgetsOnClear)
{
    FineTruePeakDetector detector;
    std::vector<float> spike (FineTruePeakDetector::delaySamples + 1, 0.0f);
    spike[0] = 1.0f;
    std::vector<float> peaks (spike.size());
    detector.pushBlock (spike.data(), static_cast<int> (spike.size()), peaks.data(), 1.0f);
    // Estimate i covers the samples delaySamples and delaySamples - 1 before it.
    const size_t ending = FineTruePeakDetector::delaySamples - 1;
    for (size_t i = 0; i < ending; ++i)
        EXPECT_LT (peaks[i], 0.25f) << "only the reconstruction's tail of the sample to come, " << i;
    // With a delay of D, estimate D - 1 spans samples -1 and 0, and estimate D spans samples 0 and
    // 1. The spike at sample 0 is an end of both, so both read its full height.
    EXPECT_FLOAT_EQ (peaks[ending], 1.0f) << "the stretch that ends with it";
    EXPECT_FLOAT_EQ (peaks[ending + 1], 1.0f) << "the stretch that starts with it";

    detector.clear();
    const std::vector<float> silence (8, 0.0f);
    // Overwrites the first 8 entries of peaks, which therefore has to hold at least that many. The
    // spike is still recent, so any history that survived clear() could show up as a non-zero
    // estimate.
    detector.pushBlock (silence.data(), 8, peaks.data(), 1.0f);
    EXPECT_EQ (*std::max_element (peaks.begin(), peaks.begin() + 8), 0.0f);
}
