/*
 * Builds a table of windowed-sinc taps once, one row per fractional position, then finds the
 * largest absolute value among a channel's samples and the points interpolated between them. The
 * constructor also records how much the taps can amplify, which lets peak() skip stretches too
 * quiet to matter without changing its result. After construction nothing is modified, so calls do
 * not depend on each other.
 */
#include "tests/support/OversampledPeakMeter.h"

#include <algorithm>
#include <cmath>

namespace testing_support
{
    namespace
    {
        constexpr double pi = 3.14159265358979323846;

        // Sums the power series of the modified Bessel function: term k is the one before times (x
        // / 2k) squared, so x = 2 starts 1 + 1 + 0.25.
        double besselI0 (double x)
        {
            double sum = 1.0, term = 1.0;
            for (int k = 1; k < 60; ++k)
            {
                term *= (x / (2.0 * k)) * (x / (2.0 * k));
                sum += term;
            }
            return sum;
        }

        // Samples per stretch whose window peak is checked before the points are computed.
        constexpr long stretch = 64;
    }

    OversampledPeakMeter::OversampledPeakMeter (int newFactor, int newHalfWidth, double kaiserBeta)
        : factor (newFactor), halfWidth (newHalfWidth), taps (static_cast<size_t> (newFactor * 2 * newHalfWidth))
    {
        for (int p = 0; p < factor; ++p)
        {
            double tapSum = 0.0;
            for (int j = 0; j < 2 * halfWidth; ++j)
            {
                // Distance from the point (p / factor after sample 0) to sample j - halfWidth + 1.
                const double t = static_cast<double> (p) / factor - (j - halfWidth + 1);
                // At phase 0 one tap falls on the point itself, where sin (0) / 0 would be NaN;
                // the limit there is 1.
                const double sinc = std::abs (t) < 1.0e-12 ? 1.0 : std::sin (pi * t) / (pi * t);
                const double r = t / halfWidth;
                const double window = std::abs (r) < 1.0 ? besselI0 (kaiserBeta * std::sqrt (1.0 - r * r)) / besselI0 (kaiserBeta) : 0.0;
                taps[static_cast<size_t> (p * 2 * halfWidth + j)] = sinc * window;
                tapSum += std::abs (sinc * window);
            }
            // Kept over all phases, so that the bound in peak() holds for each of them.
            largestTapSum = std::max (largestTapSum, tapSum);
        }
    }

    double OversampledPeakMeter::pointBetween (const std::vector<float>& x, long sample, int phase) const
    {
        const auto length = static_cast<long> (x.size());
        const double* h = taps.data() + phase * 2 * halfWidth;
        double sum = 0.0;
        for (int j = 0; j < 2 * halfWidth; ++j)
        {
            // With a half width of 32 the window runs from sample - 31 to sample + 32; places
            // outside the channel add nothing.
            const long at = sample + j - halfWidth + 1;
            if (at >= 0 && at < length)
                sum += h[j] * x[static_cast<size_t> (at)];
        }
        return sum;
    }

    double OversampledPeakMeter::peak (const std::vector<float>& x) const
    {
        const auto length = static_cast<long> (x.size());
        double best = 0.0;
        for (const float s : x)
            best = std::max (best, static_cast<double> (std::abs (s)));

        // A stretch whose window cannot reach the best point so far is skipped:
        // no point exceeds largestTapSum times the largest sample it sees.
        for (long start = -1; start < length; start += stretch)
        {
            // Spans every sample that a point of this stretch can see, including those of its
            // neighbours. Starting at -1 covers the points just before the first sample.
            const long first = std::max (0L, start - halfWidth + 1);
            const long last = std::min (length, start + stretch + halfWidth + 1);
            float windowPeak = 0.0f;
            for (long i = first; i < last; ++i)
                windowPeak = std::max (windowPeak, std::abs (x[static_cast<size_t> (i)]));
            if (largestTapSum * windowPeak <= best)
                continue;

            // Phase 0 is left out because the samples themselves were already compared above.
            for (long n = start; n < std::min (length, start + stretch); ++n)
                for (int p = 1; p < factor; ++p)
                    best = std::max (best, std::abs (pointBetween (x, n, p)));
        }
        return best;
    }
}
