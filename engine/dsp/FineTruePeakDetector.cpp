#include "engine/dsp/FineTruePeakDetector.h"
#include "engine/dsp/TruePeakDetector.h"
#include "engine/dsp/VectorClones.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double kaiserBeta = 9.0;

    double besselI0 (double x)
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 40; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }
        return sum;
    }
}

void FineTruePeakDetector::prepare (double sampleRate) noexcept
{
    coefficients.fill (0.0f);
    const int meterFactor = TruePeakDetector::oversamplingFor (sampleRate);
    for (int j = 0; j < taps; ++j)
    {
        const int offset = j - (halfWidth - 1);
        for (int p = 1; p < points; ++p)
        {
            const double t = static_cast<double> (p) / points - offset; // from the point to the tap's sample
            const double sinc = std::sin (pi * t) / (pi * t);
            const double r = t / halfWidth;
            const double window = std::abs (r) < 1.0 ? besselI0 (kaiserBeta * std::sqrt (1.0 - r * r)) / besselI0 (kaiserBeta) : 0.0;
            coefficients[static_cast<size_t> (j * lanes + p - 1)] = static_cast<float> (sinc * window);
        }
        for (int p = 1; p < meterFactor; ++p)
            coefficients[static_cast<size_t> (j * lanes + points - 1 + p - 1)] = TruePeakDetector::interpolatorTap (meterFactor, p, offset);
    }
    clear();
}

void FineTruePeakDetector::pushBlock (const float* x, int n, float* peaks, float level) noexcept
{
    const float gateLevel = level * std::pow (10.0f, -0.05f * gateDb);
    std::array<float, taps - 1 + longestRun> line;
    for (int start = 0; start < n; start += longestRun)
    {
        const int count = std::min (longestRun, n - start);
        std::copy (previous.begin(), previous.end(), line.begin());
        std::copy (x + start, x + start + count, line.begin() + (taps - 1));
        estimateRun (line.data(), count, peaks + start, gateLevel, coefficients.data());
        std::copy (line.begin() + count, line.begin() + count + (taps - 1), previous.begin());
    }
}

// The stretch that sample i of the run completes starts at line[i + halfWidth - 1]
// (delaySamples before the newest, line[i + taps - 1]); its window is line[i .. i + taps - 1].
TAMSIO_VECTOR_CLONES
void FineTruePeakDetector::estimateRun (const float* line, int count, float* peaks, float gateLevel, const float* coefficients) noexcept
{
    for (int i = 0; i < count; ++i)
        peaks[i] = std::max (std::abs (line[i + halfWidth - 1]), std::abs (line[i + halfWidth]));

    for (int first = 0; first < count; first += group)
    {
        const int last = std::min (count, first + group);
        float near = 0.0f;
        for (int s = first + halfWidth - 1 - gateReach; s <= last - 1 + halfWidth + gateReach; ++s)
            near = std::max (near, std::abs (line[s]));
        if (near < gateLevel)
            continue;

        for (int i = first; i < last; ++i)
        {
            float sums[lanes] = {};
            const float* window = line + i;
            for (int j = 0; j < taps; ++j)
                for (int l = 0; l < lanes; ++l)
                    sums[l] += coefficients[j * lanes + l] * window[j];
            float peak = peaks[i];
            for (const float sum : sums)
                peak = std::max (peak, std::abs (sum));
            peaks[i] = peak;
        }
    }
}
