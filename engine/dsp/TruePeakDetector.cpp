#include "engine/dsp/TruePeakDetector.h"
#include "engine/dsp/VectorClones.h"

#include <algorithm>
#include <cmath>

float TruePeakDetector::push (float x) noexcept
{
    float peak = 0.0f;
    pushBlock (&x, 1, &peak);
    return peak;
}

void TruePeakDetector::pushBlock (const float* x, int n, float* peaks) noexcept
{
    // The run's samples after the ones before it, oldest first.
    std::array<float, taps - 1 + longestRun> line;
    for (int start = 0; start < n; start += longestRun)
    {
        const int count = std::min (longestRun, n - start);
        std::copy (previous.begin(), previous.end(), line.begin());
        std::copy (x + start, x + start + count, line.begin() + (taps - 1));
        estimateRun (line.data(), count, peaks + start);
        std::copy (line.begin() + count, line.begin() + count + (taps - 1), previous.begin());
    }
}

// Sample i of the run is line[i + taps - 1]; tap k of its window, k samples
// before it, is line[i + taps - 1 - k].
TAMSIO_VECTOR_CLONES
void TruePeakDetector::estimateRun (const float* line, int count, float* peaks) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float* newest = line + i + taps - 1;
        float points[phases] = {};
        for (int k = 0; k < taps; ++k)
            for (int p = 0; p < phases; ++p)
                points[p] += coefficients[k][p] * newest[-k];

        float peak = std::max (std::abs (newest[-delaySamples]), std::abs (newest[1 - delaySamples]));
        for (const float point : points)
            peak = std::max (peak, std::abs (point));
        peaks[i] = peak;
    }
}
