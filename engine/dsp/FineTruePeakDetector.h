#pragma once

#include <array>

// Intersample peaks of one channel as exactly as a limiter that must hold
// them needs: the larger of the band-limited reconstruction (eight points per
// sample from a Kaiser-windowed sinc over 64 samples, flat to 0.45 of the
// rate, where a short 4x interpolator reads full-band material low) and the
// points delivery meters read (TruePeakDetector's grid, which on such
// material can read higher). The points of a stretch lie between the samples
// delaySamples and delaySamples - 1 before the newest. They cost 64 products
// each, so they are computed only where a sample near the stretch comes
// within gateDb of the level the caller cares about; elsewhere the estimate
// is the two samples' magnitude.
class FineTruePeakDetector
{
public:
    static constexpr int halfWidth = 32;
    static constexpr int delaySamples = halfWidth;
    // Intersample peaks rise more than this over every sample around them
    // only for contrived sign patterns (full-band noise or a quarter-rate
    // sine at 45 degrees rise 2 to 3 dB).
    static constexpr float gateDb = 6.0f;

    FineTruePeakDetector() noexcept { prepare (48000.0); }

    void prepare (double sampleRate) noexcept; // clears the history

    // Shifts the n samples of x in, in order; peaks[i] is the estimate of the
    // stretch that x[i] completes, exact wherever it may reach level.
    void pushBlock (const float* x, int n, float* peaks, float level) noexcept;

    void clear() noexcept { previous.fill (0.0f); }

private:
    static constexpr int taps = 2 * halfWidth;
    static constexpr int points = 8;     // reconstruction points per sample; point 0 is the sample itself
    static constexpr int sharpLanes = points - 1;
    static constexpr int meterLanes = 3; // the meters' points per sample beside the sample, at most
    static constexpr int meterMostTaps = 24;
    static constexpr int group = 8;    // stretches whose gate is taken together and whose points are summed side by side
    static constexpr int gateReach = 4; // samples on either side of a stretch its gate looks at
    static constexpr int longestRun = 256;

    // Reconstruction point l + 1 of a stretch is the sum over j of
    // sharp[j * sharpLanes + l] times the sample j - (halfWidth - 1) after the
    // stretch's first; the meters' point l + 1 the sum over j of
    // meter[j * meterLanes + l] times the sample meterFirst + j - (halfWidth - 1) after it.
    struct Taps
    {
        std::array<float, taps * sharpLanes> sharp {};
        std::array<float, meterMostTaps * meterLanes> meter {};
        int meterFirst = 0;
        int meterCount = 0;
    };

    static void estimateRun (const float* line, int count, float* peaks, float gateLevel, const Taps& t) noexcept;

    Taps coefficients;
    float gateFactor = 1.0f; // 10^(-gateDb / 20)
    // The last taps - 1 samples, oldest first.
    std::array<float, taps - 1> previous {};
};
