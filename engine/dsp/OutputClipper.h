#pragma once

#include "engine/dsp/TruePeakDetector.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The last safety of the output: a tanh soft clipper that bends what the
// limiter left in the last 0.15 dB under the ceiling and never lets a sample
// pass it, and the true peak of the clipped output (its last few samples are
// measured with the next block).
class OutputClipper
{
public:
    struct BlockResult
    {
        float clipAmountDb = 0.0f; // how far the loudest sample exceeded the ceiling, 0 when off
        float truePeak = 0.0f;     // linear true peak of the output measured in this block
    };

    OutputClipper();

    void setEnabled (bool shouldClip);      // off passes the audio but still measures its true peak
    void setCeilingDb (float newCeilingDb); // dBTP

    void prepare (double newSampleRate);
    void reset() noexcept; // clears the true-peak detectors

    // Clips channels 0 .. min(buffer channels, 8) - 1 in place.
    BlockResult process (juce::AudioBuffer<float>& buffer) noexcept;

    float getCeilingLinear() const noexcept { return ceilingLinear; }

private:
    static constexpr int maxChannels = 8;

    float clipSample (float x, float& clipRatio) const noexcept;

    double sampleRate = 48000.0;
    bool enabled = true;
    float ceilingDb = -0.1f;
    float ceilingLinear = 0.0f;
    std::array<TruePeakDetector, maxChannels> peakDetectors {};
};
