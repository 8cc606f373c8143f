#include "engine/dsp/OutputClipper.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double lowestAcceptedRate = 8000.0;
    constexpr double fallbackRate = 48000.0;
    constexpr float kneeFactor = 0.98287886f; // 0.15 dB under the ceiling
    constexpr float smallestSpan = 1.0e-6f;
    constexpr float silentCeilingDb = -100.0f;
    constexpr float smallestClipDb = -100.0f;
}

OutputClipper::OutputClipper()
{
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
    sampleRate = newSampleRate > lowestAcceptedRate ? newSampleRate : fallbackRate;
    reset();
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
    float clipRatio = 1.0f;
    BlockResult result;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        for (int k = 0; k < numActive; ++k)
        {
            float& x = channels[k][i];
            if (enabled)
                x = clipSample (x, clipRatio);
            result.truePeak = std::max (result.truePeak, peakDetectors[static_cast<size_t> (k)].push (x));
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
        const float span = std::max (ceilingLinear - knee, smallestSpan);
        y = std::min (knee + span * std::tanh ((a - knee) / span), ceilingLinear);
    }
    if (a > ceilingLinear && ceilingLinear > 0.0f)
        clipRatio = std::max (clipRatio, a / ceilingLinear);
    return std::copysign (y, x);
}
