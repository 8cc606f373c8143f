/*
 * Estimates, for each input sample, the largest magnitude the signal reaches between two
 * neighbouring samples, by interpolating points between them with a windowed sinc. prepare must
 * run first, since it sets the factor, the delay and the coefficient table that pushBlock hands to
 * estimateRun. Samples kept in previous join one run to the next, so results don't depend on how
 * the input is cut into blocks.
 */
#include "engine/dsp/TruePeakDetector.h"
#include "engine/dsp/VectorClones.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr int filterLength = 49; // taps at the oversampled rate
    constexpr int filterCentre = filterLength / 2;
    constexpr double leastOversampledRate = 192000.0;
}

int TruePeakDetector::oversamplingFor (double sampleRate) noexcept
{
    // 48 kHz gives 4, 96 kHz gives 2, and 192 kHz gives 1, which means no interpolation.
    return sampleRate < 0.5 * leastOversampledRate ? 4 : sampleRate < leastOversampledRate ? 2 : 1;
}

float TruePeakDetector::interpolatorTap (int factor, int phase, int offset) noexcept
{
    // Factor 4, phase 1, offset 0 gives m = 25, a quarter sample from the centre.
    const int m = filterCentre + phase - offset * factor;
    if (factor < 2 || m < 0 || m >= filterLength)
        return 0.0f;
    const double x = pi * (m - filterCentre) / factor;
    const double sinc = m == filterCentre ? 1.0 : std::sin (x) / x;
    const double hann = 0.5 * (1.0 - std::cos (2.0 * pi * m / (filterLength - 1)));
    return static_cast<float> (sinc * hann);
}

int TruePeakDetector::tapsAt (int factor) noexcept
{
    // Factor 4 gives 12 taps and factor 2 gives 24, half on either side of the point.
    return factor > 1 ? 2 * (filterCentre / factor) : 0;
}

void TruePeakDetector::prepare (double sampleRate) noexcept
{
    factor = oversamplingFor (sampleRate);
    numTaps = tapsAt (factor);
    delaySamples = numTaps / 2;
    coefficients.fill (0.0f);
    // Phase 0 would only return the input sample itself, so the table starts at phase 1.
    for (int k = 0; k < numTaps; ++k)
        for (int p = 1; p < factor; ++p)
            coefficients[static_cast<size_t> (k * mostPhases + p - 1)] = interpolatorTap (factor, p, k - (delaySamples - 1));
    clear();
}

void TruePeakDetector::pushBlock (const float* x, int n, float* peaks) noexcept
{
    // The run's samples after the ones before it, oldest first.
    std::array<float, mostTaps - 1 + longestRun> line;
    for (int start = 0; start < n; start += longestRun)
    {
        const int count = std::min (longestRun, n - start);
        std::copy (previous.begin(), previous.end(), line.begin());
        std::copy (x + start, x + start + count, line.begin() + (mostTaps - 1));
        estimateRun (line.data() + (mostTaps - 1), count, numTaps, factor - 1, delaySamples, coefficients.data(), peaks + start);
        // A run shorter than the history keeps its newer part: count = 1 shifts it by one sample.
        std::copy (line.begin() + count, line.begin() + count + (mostTaps - 1), previous.begin());
    }
}

// newest[i] is sample i of the run; the stretch it completes starts at
// newest[i - delay], and tap k of its points is newest[i - numTaps + 1 + k].
// Each point's sum runs over the taps in order, a whole run of points side
// by side.
TAMSIO_VECTOR_CLONES
void TruePeakDetector::estimateRun (const float* newest, int count, int numTaps, int numPoints, int delay, const float* coefficients, float* peaks) noexcept
{
    if (numTaps == 0)
    {
        for (int i = 0; i < count; ++i)
            peaks[i] = std::abs (newest[i]);
        return;
    }

    // Both end samples count too, so a peak is never reported below them.
    for (int i = 0; i < count; ++i)
        peaks[i] = std::max (std::abs (newest[i - delay]), std::abs (newest[i - delay + 1]));

    for (int p = 0; p < numPoints; ++p)
    {
        float sums[longestRun] = {};
        for (int k = 0; k < numTaps; ++k)
        {
            const float c = coefficients[k * mostPhases + p];
            const float* window = newest - numTaps + 1 + k;
            for (int i = 0; i < count; ++i)
                sums[i] += c * window[i];
        }
        for (int i = 0; i < count; ++i)
            peaks[i] = std::max (peaks[i], std::abs (sums[i]));
    }
}
