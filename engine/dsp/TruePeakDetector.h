#pragma once

#include <array>

// Intersample peaks of one channel on the grid delivery meters read: the
// signal oversampled to at least 192 kHz (4x under 96 kHz, 2x under 192 kHz,
// none above) by a Hann-windowed sinc of 49 taps at the oversampled rate. A
// short interpolator like this one reads full-band material differently from
// the band-limited reconstruction (higher on some stretches, lower on
// others), so the published true peak reads what the meters read, and the
// limiter holds both readings under the ceiling. The interpolated points of
// the newest window lie between the samples getDelaySamples() and
// getDelaySamples() - 1 before the newest; each estimate covers that stretch:
// its two samples and the points between them.
class TruePeakDetector
{
public:
    TruePeakDetector() noexcept { prepare (48000.0); }

    void prepare (double sampleRate) noexcept; // clears the history

    // Shifts the n samples of x in, in order; peaks[i] is the estimate of the
    // stretch that x[i] completes.
    void pushBlock (const float* x, int n, float* peaks) noexcept;

    void clear() noexcept { previous.fill (0.0f); }

    int getDelaySamples() const noexcept { return delaySamples; }

    // Points per sample at this rate (1: the samples alone).
    static int oversamplingFor (double sampleRate) noexcept;
    // The weight of the sample offset samples after a stretch's first sample
    // in the point phase / factor into the stretch (0 beyond the filter).
    static float interpolatorTap (int factor, int phase, int offset) noexcept;
    // Samples each point of that factor is summed over.
    static int tapsAt (int factor) noexcept;

private:
    static constexpr int mostTaps = 24;  // taps per point at 2x
    static constexpr int mostPhases = 4; // points per sample at 4x, the sample itself included
    static constexpr int longestRun = 256;

    static void estimateRun (const float* newest, int count, int numTaps, int numPoints, int delay, const float* coefficients, float* peaks) noexcept;

    int factor = 4;
    int numTaps = 12;
    int delaySamples = 6;
    // coefficients[k * mostPhases + p - 1]: tap k (sample k - (delaySamples - 1)
    // after the stretch's first) of point p.
    std::array<float, mostTaps * mostPhases> coefficients {};
    // The last mostTaps - 1 samples, oldest first.
    std::array<float, mostTaps - 1> previous {};
};
