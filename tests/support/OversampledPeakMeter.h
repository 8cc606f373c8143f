#pragma once

#include <vector>

namespace testing_support
{
    // The peak of a channel's band-limited reconstruction, read at factor
    // points per sample by a plain Kaiser-windowed sinc interpolator: what an
    // oversampling delivery meter reads, with a finer grid and a longer filter
    // than a 4x one. Samples outside the channel count as 0.
    class OversampledPeakMeter
    {
    public:
        explicit OversampledPeakMeter (int factor = 16, int halfWidth = 32, double kaiserBeta = 9.0);

        double peak (const std::vector<float>& channel) const;

    private:
        double pointBetween (const std::vector<float>& x, long sample, int phase) const;

        int factor;
        int halfWidth;
        std::vector<double> taps; // phase p's tap j (sample sample + j - halfWidth + 1) at [p * 2 halfWidth + j]
        double largestTapSum = 0.0; // the largest sum of |tap| of one phase: how far a point can exceed its window's sample peak
    };
}
