#pragma once

#include <cmath>

// The mono value of one sample frame: the plain mean, unless the channels
// differ strongly (opposite polarity, one-sided content), where the mean would
// cancel and the signed RMS stands in for it.
namespace CorrelatedMono
{
    inline constexpr double spreadRatio = 1.25;
    inline constexpr double rmsScale = 1.41421356; // deliberately this literal, not sqrt(2)

    template <typename Sample>
    Sample value (const Sample* frame, int numChannels) noexcept
    {
        if (numChannels == 1)
            return frame[0];

        Sample sum = 0, sumOfSquares = 0;
        for (int c = 0; c < numChannels; ++c)
        {
            sum += frame[c];
            sumOfSquares += frame[c] * frame[c];
        }

        const Sample n = static_cast<Sample> (numChannels);
        const Sample rms = std::sqrt (sumOfSquares / n);
        const Sample mean = sum / n;

        if (rms > static_cast<Sample> (spreadRatio) * std::abs (mean))
            return sum < 0 ? -rms * static_cast<Sample> (rmsScale) : rms * static_cast<Sample> (rmsScale);
        return mean;
    }

    // value() of each stereo frame of a run, stored as floats; the same
    // arithmetic, written so that the compiler can work on several frames at
    // once.
    inline void stereoValues (const float* left, const float* right, float* values, int numFrames) noexcept
    {
        for (int i = 0; i < numFrames; ++i)
        {
            const double a = left[i], b = right[i];
            const double sum = 0.0 + a + b;
            const double sumOfSquares = 0.0 + a * a + b * b;
            const double rms = std::sqrt (sumOfSquares / 2.0);
            const double mean = sum / 2.0;
            const double scaled = rms * rmsScale;
            const double signedScaled = sum < 0 ? -scaled : scaled;
            values[i] = static_cast<float> (rms > spreadRatio * std::abs (mean) ? signedScaled : mean);
        }
    }
}
