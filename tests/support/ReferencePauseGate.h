/*
 * Turns a signal down while its level stays below a threshold. process derives one power from all
 * channels, smooths it, and lets it drive an open or closed state with a hold; from that comes a
 * target gain in dB, which is smoothed and applied to audio delayed by 4 ms. The detector hears
 * each sample before it is output, so the gate can begin to open ahead of an onset. Settings made
 * through set take effect from the next sample processed.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace testing_support
{
    // The pause gate as first written, its level in dB taken at every sample:
    // the yardstick its faster form must match.
    class ReferencePauseGate
    {
    public:
        ReferencePauseGate (double rate, int channels)
            : sampleRate (rate), numChannels (channels),
              lookahead (std::max (1, static_cast<int> (std::round (rate * 0.004)))),
              envCoef (static_cast<float> (std::exp (-1.0 / (0.025 * rate)))),
              openCoef (static_cast<float> (std::exp (-1.0 / (0.003 * rate)))),
              mixCoef (static_cast<float> (1.0 - std::exp (-1.0 / (0.01 * rate)))),
              holdSamples (static_cast<int> (rate * 0.12)),
              ring (static_cast<size_t> (lookahead * channels), 0.0f)
        {
            // Needed to compute closeCoef, which starts at 0 and would make the gate close at
            // once.
            setReleaseMs (130.0f);
        }

        void set (bool on, float newThresholdDb, float newRangeDb, float newReleaseMs)
        {
            enabled = on;
            thresholdDb = newThresholdDb;
            rangeDb = std::clamp (newRangeDb, 0.0f, 48.0f);
            const float r = std::clamp (newReleaseMs, 40.0f, 250.0f);
            // Changes of up to 0.1 ms are ignored, which spares the exponential when the same
            // setting is sent again.
            if (std::abs (r - releaseMs) > 0.1f)
                setReleaseMs (r);
        }

        void process (juce::AudioBuffer<float>& buffer)
        {
            const int channels = std::min (buffer.getNumChannels(), numChannels);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                float largest = 0.0f, sum = 0.0f;
                for (int k = 0; k < channels; ++k)
                {
                    const float square = buffer.getSample (k, i) * buffer.getSample (k, i);
                    largest = std::max (largest, square);
                    sum += square;
                }
                const float mean = sum / static_cast<float> (std::max (1, channels));
                // A sound mostly in one channel is judged by that channel, so averaging does not
                // make it seem quieter. For stereo this happens when the weaker power is under a
                // ninth of the stronger: 1.0 and 0.05 have a mean of 0.525, and 1.0 exceeds 0.945.
                const float detector = channels >= 2 && largest > 1.8f * mean ? largest : mean;

                envPower = detector + (envPower - detector) * envCoef;
                const float root = std::sqrt (std::max (envPower, 0.0f));
                const float levelDb = root > 0.0f ? std::max (-120.0f, 20.0f * std::log10 (root)) : -120.0f;
                if (levelDb >= thresholdDb)
                {
                    gateOpen = true;
                    // The hold restarts at every sample at or above the threshold. It counts down
                    // only more than 3 dB below it; in between, both gate and counter stand still,
                    // so a level hovering near the threshold does not make the gate chatter.
                    holdCounter = holdSamples;
                }
                else if (levelDb < thresholdDb - 3.0f)
                {
                    if (holdCounter > 0)
                        --holdCounter;
                    else
                        gateOpen = false;
                }

                float t = 0.0f;
                const float d = levelDb - thresholdDb;
                if (enabled && ! gateOpen && holdCounter == 0 && d < 4.0f)
                    t = std::max (-rangeDb, d > -4.0f ? -1.5f * (d - 4.0f) * (d - 4.0f) / 16.0f : 1.5f * d);
                // A rising gain uses the 3 ms coefficient and a falling one the release time, with
                // the smoothing done in dB.
                gainDb = t + (gainDb - t) * (t > gainDb ? openCoef : closeCoef);
                const float g = gainDb == 0.0f ? 1.0f : gainDb > -100.0f ? static_cast<float> (std::pow (10.0, 0.05 * gainDb)) : 0.0f;

                // Switching on or off fades over about 10 ms. At mix 0 the output is still the
                // delayed sample, so the latency does not change.
                mix += ((enabled ? 1.0f : 0.0f) - mix) * mixCoef;
                for (int k = 0; k < channels; ++k)
                {
                    // Strides by the constructed channel count, not the buffer's, so slots keep
                    // their place if a buffer brings fewer channels.
                    auto& slot = ring[static_cast<size_t> (position * numChannels + k)];
                    const float dk = slot;
                    slot = buffer.getSample (k, i);
                    buffer.setSample (k, i, dk + (g * dk - dk) * mix);
                }
                position = (position + 1) % lookahead;
            }
        }

    private:
        void setReleaseMs (float r)
        {
            releaseMs = r;
            closeCoef = static_cast<float> (std::exp (-1.0 / (std::max (static_cast<double> (r), 0.01) * 0.001 * sampleRate)));
        }

        double sampleRate;
        int numChannels, lookahead;
        float envCoef, openCoef, mixCoef;
        int holdSamples;
        std::vector<float> ring;
        bool enabled = true, gateOpen = false;
        float thresholdDb = -40.0f, rangeDb = 18.0f, releaseMs = 130.0f, closeCoef = 0.0f;
        float envPower = 0.0f, gainDb = 0.0f, mix = 1.0f;
        int holdCounter = 0, position = 0;
    };
}
