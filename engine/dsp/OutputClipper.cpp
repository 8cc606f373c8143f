/*
 * Soft-clips a block in place, channel by channel, and reports its overshoot and the true peak of
 * what comes out. process cuts the buffer into runs; clipSample reshapes a run only when its
 * largest magnitude passes the knee, and the channel's own detector then measures the result.
 * Those detectors carry state from one block to the next, so channel k must stay with detector k
 * until reset.
 */
#include "engine/dsp/OutputClipper.h"
#include "engine/dsp/LargestOf.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    constexpr double lowestAcceptedRate = 8000.0;
    constexpr double fallbackRate = 48000.0;
    constexpr float kneeFactor = 0.98287886f; // 0.15 dB under the ceiling
    constexpr float smallestSpan = 1.0e-6f;
    constexpr float silentCeilingDb = -100.0f;
    constexpr float smallestClipDb = -100.0f;
    constexpr int runLength = 256; // samples of a channel whose true peaks are estimated together
}

OutputClipper::OutputClipper()
{
    // Until this runs ceilingLinear is 0, which would mute everything; -0.1 dB gives about 0.989.
    setCeilingDb (ceilingDb);
}

void OutputClipper::setEnabled (bool shouldClip)
{
    enabled = shouldClip;
}

void OutputClipper::setCeilingDb (float newCeilingDb)
{
    ceilingDb = newCeilingDb;
    ceilingLinear = ceilingDb > silentCeilingDb ? std::pow (10.0f, 0.05f * ceilingDb) : 0.0f;
}

void OutputClipper::prepare (double newSampleRate)
{
    // NaN fails the comparison too, so it takes the fallback, as does exactly 8000.
    sampleRate = newSampleRate > lowestAcceptedRate ? newSampleRate : fallbackRate;
    for (auto& detector : peakDetectors)
        detector.prepare (sampleRate);
}

void OutputClipper::reset() noexcept
{
    for (auto& detector : peakDetectors)
        detector.clear();
}

OutputClipper::BlockResult OutputClipper::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numActive = std::min (buffer.getNumChannels(), maxChannels);
    float* const* channels = buffer.getArrayOfWritePointers();
    // Starting at 1 makes a block with nothing over the ceiling report 0 dB; a sample at twice the
    // ceiling gives about 6 dB.
    float clipRatio = 1.0f;
    BlockResult result;

    // Each sample clips on its own, so a run of a channel is clipped first and
    // its true peaks are then estimated side by side.
    std::array<float, runLength> peaks;
    for (int start = 0; start < buffer.getNumSamples(); start += runLength)
    {
        const int count = std::min (runLength, buffer.getNumSamples() - start);
        for (int k = 0; k < numActive; ++k)
        {
            float* x = channels[k] + start;
            // A sample under the knee comes out as it went in.
            if (enabled && LargestOf::magnitude (x, count) > ceilingLinear * kneeFactor)
                for (int i = 0; i < count; ++i)
                    x[i] = clipSample (x[i], clipRatio);
            peakDetectors[static_cast<size_t> (k)].pushBlock (x, count, peaks.data());
            result.truePeak = LargestOf::value (peaks.data(), count, result.truePeak);
        }
    }

    result.clipAmountDb = enabled ? std::max (20.0f * std::log10 (clipRatio), smallestClipDb) : 0.0f;
    return result;
}

float OutputClipper::clipSample (float x, float& clipRatio) const noexcept
{
    const float a = std::abs (x);
    const float knee = ceilingLinear * kneeFactor;
    float y = a;
    if (a > knee)
    {
        // At a ceiling of 0 the knee is 0 too, and the floor avoids dividing by zero.
        const float span = std::max (ceilingLinear - knee, smallestSpan);
        // The curve leaves the knee with slope 1, so there is no corner. With a ceiling of 1, an
        // input of 1 gives 0.9829 + 0.0171 * tanh (1), about 0.996.
        y = std::min (knee + span * std::tanh ((a - knee) / span), ceilingLinear);
    }
    // Samples between knee and ceiling are bent but not counted; a ceiling of 0 has no ratio.
    if (a > ceilingLinear && ceilingLinear > 0.0f)
        clipRatio = std::max (clipRatio, a / ceilingLinear);
    return std::copysign (y, x);
}
