/*
 * Levels a signal frame by frame with a gain taken from the undelayed input and applied to sound
 * delayed by 5 ms, so the gain starts to move before a peak is heard. A high-passed side chain
 * feeds a peak and an RMS follower, whose blend goes through the static curve; a slow make-up gain
 * then restores the power that the curve removed. set() supplies the curve and the envelope times
 * and may be called between blocks, since it leaves the running state alone.
 */
#pragma once

#include "engine/dsp/BiquadStage.h"
#include "engine/dsp/LevelCompressor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace testing_support
{
    // The leveler compressor as it stood before its side chain ran ahead of
    // its frames, one frame at a time with the level in dB and the gain always
    // worked out: the yardstick its faster form must match. The static curve
    // is the module's own.
    class ReferenceLevelCompressor
    {
    public:
        // At 48 kHz the delay is 240 frames; the minimum of 1 keeps the modulo on position valid.
        // rmsCoef is the share kept per sample, while mixCoef and makeupCoef are the share
        // replaced.
        ReferenceLevelCompressor (double rate, int channels)
            : sampleRate (rate), numChannels (channels),
              lookahead (std::max (1, static_cast<int> (std::round (5.0f * 0.001 * rate)))),
              rmsCoef (static_cast<float> (std::exp (-1.0 / (0.035 * rate)))),
              mixCoef (static_cast<float> (1.0 - std::exp (-1.0 / (0.01 * rate)))),
              makeupCoef (1.0 - std::exp (-1.0 / (2.0 * rate))),
              ring (static_cast<size_t> (lookahead * channels), 0.0f)
        {
            highPass.prepareStates (channels);
            designHighPass (highPass, rate, 100.0, 0.70710678);
        }

        void set (bool on, bool isVoiced, const LevelCompressor::Settings& settings, float attackMs, float releaseMs)
        {
            enabled = on;
            voiced = isVoiced;
            curve.setSettings (settings);
            // A time of 5 ms at 48 kHz keeps exp(-1/240) = 0.9958 of the distance per sample.
            // Until the first call both coefficients are 0 and the peak envelope follows the input
            // directly.
            attackCoef = static_cast<float> (std::exp (-1.0 / (attackMs * 0.001 * sampleRate)));
            releaseCoef = static_cast<float> (std::exp (-1.0 / (releaseMs * 0.001 * sampleRate)));
        }

        void process (juce::AudioBuffer<float>& buffer)
        {
            const int channels = std::min (buffer.getNumChannels(), numChannels);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                float sum = 0.0f;
                for (int k = 0; k < channels; ++k)
                {
                    const auto s = static_cast<float> (highPass.processSample (buffer.getSample (k, i), k));
                    sum += s * s;
                }
                const float power = channels > 0 ? sum / static_cast<float> (channels) : 0.0f;
                const float magnitude = std::sqrt (power);
                peakEnv = magnitude + (peakEnv - magnitude) * (peakEnv < magnitude ? attackCoef : releaseCoef);
                rmsPower += (power - rmsPower) * (1.0f - rmsCoef);
                // The weights add up to 1, so a constant magnitude reads as itself once both
                // followers settle.
                const float detector = 0.7f * std::sqrt (std::max (rmsPower, 0.0f)) + 0.3f * peakEnv;
                const float levelDb = detector > 0.0f ? std::max (20.0f * std::log10 (detector), -120.0f) : -120.0f;

                const float changeDb = enabled ? curve.gainChangeDb (levelDb) : 0.0f;
                const float gain = changeDb > -100.0f ? std::pow (10.0f, 0.05f * changeDb) : 0.0f;
                float* frame = ring.data() + static_cast<size_t> (position * numChannels);
                if (enabled && voiced)
                {
                    double framePower = 0.0;
                    for (int k = 0; k < channels; ++k)
                        framePower += static_cast<double> (frame[k]) * frame[k];
                    inPower += (framePower - inPower) * makeupCoef;
                    // Measured before make-up is applied, so the loop does not feed back on
                    // itself. A steady gain of 0.5 leaves a quarter of the power and gives a
                    // make-up of 2. When unvoiced or disabled, the last value holds.
                    outPower += (framePower * gain * gain - outPower) * makeupCoef;
                    if (outPower > 1.0e-20)
                        makeupGain = static_cast<float> (std::sqrt (inPower / outPower));
                }
                mix += ((enabled ? 1.0f : 0.0f) - mix) * mixCoef;

                const float g = gain * makeupGain;
                for (int k = 0; k < channels; ++k)
                {
                    const float d = frame[k];
                    // The input must be stored before setSample overwrites it. With mix at 0 the
                    // output is the delayed sample, so switching off keeps the delay.
                    frame[k] = buffer.getSample (k, i);
                    buffer.setSample (k, i, d + (g * d - d) * mix);
                }
                position = (position + 1) % lookahead;
            }
        }

    private:
        double sampleRate;
        int numChannels, lookahead;
        float rmsCoef, mixCoef;
        double makeupCoef;
        // Interleaved frames, sized from lookahead, which therefore has to be declared earlier.
        std::vector<float> ring;
        BiquadStage highPass;
        LevelCompressor curve;
        bool enabled = true, voiced = false;
        float attackCoef = 0.0f, releaseCoef = 0.0f;
        float peakEnv = 0.0f, rmsPower = 0.0f, mix = 1.0f, makeupGain = 1.0f;
        double inPower = 0.0, outPower = 0.0;
        int position = 0;
    };
}
