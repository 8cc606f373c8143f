/*
 * Bends samples above a knee smoothly towards a ceiling and measures the true peak of the result,
 * channel by channel in runs of at most 256 samples. Each channel's detector carries its history
 * from block to block, so prepare() comes before the first process(), and reset() is for a break
 * in the signal. The ceiling may change between blocks.
 */
#pragma once

#include "engine/dsp/TruePeakDetector.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace testing_support
{
    // The output clipper in its earlier form, every sample bent on its own,
    // kept to check the faster one against.
    class ReferenceOutputClipper
    {
    public:
        struct BlockResult
        {
            float clipAmountDb = 0.0f;
            float truePeak = 0.0f;
        };

        // Derives ceilingLinear from the default ceiling; left at its initial 0, it would turn
        // every sample into silence.
        ReferenceOutputClipper() { setCeilingDb (ceilingDb); }

        void setEnabled (bool shouldClip) { enabled = shouldClip; }

        void setCeilingDb (float newCeilingDb)
        {
            ceilingDb = newCeilingDb;
            // At -100 dB or below the ceiling becomes exactly 0; -0.1 dB gives about 0.9886.
            ceilingLinear = ceilingDb > silentCeilingDb ? std::pow (10.0f, 0.05f * ceilingDb) : 0.0f;
        }

        void prepare (double rate)
        {
            // A rate of 8000 or less falls back to 48000.
            for (auto& detector : peakDetectors)
                detector.prepare (rate > 8000.0 ? rate : 48000.0);
        }

        void reset() noexcept
        {
            for (auto& detector : peakDetectors)
                detector.clear();
        }

        BlockResult process (juce::AudioBuffer<float>& buffer) noexcept
        {
            // Channels past the eighth are neither clipped nor measured.
            const int numActive = std::min (buffer.getNumChannels(), maxChannels);
            float* const* channels = buffer.getArrayOfWritePointers();
            float clipRatio = 1.0f;
            BlockResult result;

            std::array<float, runLength> peaks;
            for (int start = 0; start < buffer.getNumSamples(); start += runLength)
            {
                const int count = std::min (runLength, buffer.getNumSamples() - start);
                for (int k = 0; k < numActive; ++k)
                {
                    float* x = channels[k] + start;
                    if (enabled)
                        for (int i = 0; i < count; ++i)
                            x[i] = clipSample (x[i], clipRatio);
                    // Runs after the clipping, so truePeak describes the output; with clipping
                    // disabled it describes the untouched input.
                    peakDetectors[static_cast<size_t> (k)].pushBlock (x, count, peaks.data());
                    for (int i = 0; i < count; ++i)
                        result.truePeak = std::max (result.truePeak, peaks[static_cast<size_t> (i)]);
                }
            }

            // An input sample at twice the ceiling gives 6.02 dB, and a block with none above it
            // gives 0.
            result.clipAmountDb = enabled ? std::max (20.0f * std::log10 (clipRatio), smallestClipDb) : 0.0f;
            return result;
        }

    private:
        static constexpr int maxChannels = 8;
        static constexpr float kneeFactor = 0.98287886f;
        static constexpr float smallestSpan = 1.0e-6f;
        static constexpr float silentCeilingDb = -100.0f;
        static constexpr float smallestClipDb = -100.0f;
        static constexpr int runLength = 256;

        float clipSample (float x, float& clipRatio) const noexcept
        {
            const float a = std::abs (x);
            const float knee = ceilingLinear * kneeFactor;
            float y = a;
            if (a > knee)
            {
                // The curve leaves the knee with slope 1, so there is no corner. For a ceiling of
                // 1 the knee is 0.98288 and the span 0.01712, and an input of 1.0 comes out at
                // about 0.9959. The smallest span avoids a division by zero when the ceiling is 0.
                const float span = std::max (ceilingLinear - knee, smallestSpan);
                y = std::min (knee + span * std::tanh ((a - knee) / span), ceilingLinear);
            }
            // Measured against the ceiling, not the knee: a sample between the two is bent but not
            // reported as clipped.
            if (a > ceilingLinear && ceilingLinear > 0.0f)
                clipRatio = std::max (clipRatio, a / ceilingLinear);
            return std::copysign (y, x);
        }

        bool enabled = true;
        float ceilingDb = -0.1f;
        float ceilingLinear = 0.0f;
        std::array<TruePeakDetector, maxChannels> peakDetectors {};
    };
}
