#include "engine/dsp/FineTruePeakDetector.h"
#include "engine/dsp/TruePeakDetector.h"
#include "engine/dsp/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double kaiserBeta = 9.0;

    // Eight stretches side by side: in the AVX2 clone each operation is one
    // instruction, otherwise two SSE2 ones.
    using EightFloats = float __attribute__ ((vector_size (32)));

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
    for (int j = 0; j < taps; ++j)
        for (int l = 0; l < sharpLanes; ++l)
        {
            const int offset = j - (halfWidth - 1);
            const double t = static_cast<double> (l + 1) / points - offset; // from the point to the tap's sample
            const double sinc = std::sin (pi * t) / (pi * t);
            const double r = t / halfWidth;
            const double window = std::abs (r) < 1.0 ? besselI0 (kaiserBeta * std::sqrt (1.0 - r * r)) / besselI0 (kaiserBeta) : 0.0;
            coefficients.sharp[static_cast<size_t> (j * sharpLanes + l)] = static_cast<float> (sinc * window);
        }

    // The meters' taps reach meterCount / 2 samples to either side of the stretch.
    const int meterFactor = TruePeakDetector::oversamplingFor (sampleRate);
    coefficients.meter.fill (0.0f);
    gateFactor = std::pow (10.0f, -0.05f * gateDb);
    coefficients.meterCount = meterFactor > 1 ? TruePeakDetector::tapsAt (meterFactor) : 0;
    coefficients.meterFirst = halfWidth - coefficients.meterCount / 2;
    for (int j = 0; j < coefficients.meterCount; ++j)
        for (int l = 0; l + 1 < meterFactor; ++l)
            coefficients.meter[static_cast<size_t> (j * meterLanes + l)]
                = TruePeakDetector::interpolatorTap (meterFactor, l + 1, coefficients.meterFirst + j - (halfWidth - 1));
    clear();
}

void FineTruePeakDetector::pushBlock (const float* x, int n, float* peaks, float level) noexcept
{
    const float gateLevel = level * gateFactor;
    std::array<float, taps - 1 + longestRun> line {}; // a group past the run's end reads zeros
    for (int start = 0; start < n; start += longestRun)
    {
        const int count = std::min (longestRun, n - start);
        std::copy (previous.begin(), previous.end(), line.begin());
        std::copy (x + start, x + start + count, line.begin() + (taps - 1));
        estimateRun (line.data(), count, peaks + start, gateLevel, coefficients);
        std::copy (line.begin() + count, line.begin() + count + (taps - 1), previous.begin());
    }
}

// The stretch that sample i of the run completes starts at line[i + halfWidth - 1]
// (delaySamples before the newest, line[i + taps - 1]); its window is
// line[i .. i + taps - 1]. A gated group's points are summed eight stretches
// side by side, each sum over the taps in order.
TAMSIO_VECTOR_CLONES
void FineTruePeakDetector::estimateRun (const float* line, int count, float* peaks, float gateLevel, const Taps& t) noexcept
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

        EightFloats sums[sharpLanes + meterLanes] = {};
        for (int j = 0; j < taps; ++j)
        {
            EightFloats samples;
            std::memcpy (&samples, line + first + j, sizeof samples);
            for (int l = 0; l < sharpLanes; ++l)
                sums[l] += t.sharp[static_cast<size_t> (j * sharpLanes + l)] * samples;
        }
        for (int j = 0; j < t.meterCount; ++j)
        {
            EightFloats samples;
            std::memcpy (&samples, line + first + t.meterFirst + j, sizeof samples);
            for (int l = 0; l < meterLanes; ++l)
                sums[sharpLanes + l] += t.meter[static_cast<size_t> (j * meterLanes + l)] * samples;
        }

        for (int i = 0; i < last - first; ++i)
            for (const auto& lane : sums)
                peaks[first + i] = std::max (peaks[first + i], std::abs (lane[i]));
    }
}
