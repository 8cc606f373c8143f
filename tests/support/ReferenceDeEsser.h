/*
 * Lowers a frequency band while it stands out against the rest of the voice. For each sample,
 * process averages the channels to mono, follows the energy of the band and of a 150 to 2500 Hz
 * body, turns their ratio into a wanted cut and applies the smoothed cut as a peak filter.
 * Detection hears the signal undelayed and the filter hears it delayed, so the cut can begin
 * before the sound it is meant for. Filters, envelopes and rings carry over between calls, so
 * blocks have to come in order.
 */
#pragma once

#include "engine/dsp/BiquadStage.h"
#include "engine/dsp/DeEsser.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace testing_support
{
    // The de-esser as first written, one stage, one channel and one sample at
    // a time, with every float rounding of its source: the yardstick its
    // faster form must match.
    class ReferenceDeEsser
    {
    public:
        ReferenceDeEsser (double rate, int channels) : sampleRate (rate), numChannels (channels)
        {
            // 1.5 ms, or 72 samples at 48 kHz. At least 1, because the rings need a slot and pos
            // is taken modulo this.
            lookahead = std::max (1, static_cast<int> (std::round (0.0015 * rate)));
            cut.prepareStates (channels);
            // The detectors run on the mono sum and need one state; only the cut keeps one for
            // each channel.
            for (auto* stage : { &bandPass1, &bandPass2, &bodyHighPass, &bodyLowPass })
                stage->prepareStates (1);
            designHighPass (bodyHighPass, rate, 150.0, 0.70710678);
            designLowPass (bodyLowPass, rate, 2500.0, 0.70710678);
            sEnvCoef = approach (0.0015);
            bodyEnvCoef = approach (0.015);
            zcCoef = approach (0.006);
            // These two are the share of the distance that remains after a sample, while approach
            // gives the share covered, so process applies them differently.
            attackCoef = std::exp (-1.0 / (0.0005 * rate));
            releaseCoef = std::exp (-1.0 / (0.028 * rate));
            mixCoef = approach (0.01);
            delayRing.assign (static_cast<size_t> (lookahead * channels), 0.0f);
            sDelay.assign (static_cast<size_t> (lookahead), 0.0f);
            updateFilters();
        }

        // The setters as the block stage reads them.
        void set (bool on, bool listenOn, float frequencyHz, float newAmount, float width)
        {
            enabled = on;
            listen = listenOn;
            const float f = std::clamp (frequencyHz, 2500.0f, 11000.0f);
            const float newQ = DeEsser::qForWidth (width);
            // Compared with the last accepted value, so a slow drift still gets through once it
            // adds up: from 6000 Hz, 6000.4 is ignored and 6000.6 redesigns the filters.
            const bool moved = std::abs (f - frequency) > 0.5f || std::abs (newQ - q) > 0.01f;
            if (std::abs (f - frequency) > 0.5f)
                frequency = f;
            if (std::abs (newQ - q) > 0.01f)
                q = newQ;
            if (moved)
                updateFilters();
            amount = std::clamp (newAmount, 0.0f, 1.0f);
        }

        void process (juce::AudioBuffer<float>& buffer)
        {
            const int channels = std::min (buffer.getNumChannels(), numChannels);
            const double a = amount;
            // At amount 0.5 the ratio offset is -5 dB, the threshold -47 dB and the deepest cut 7
            // dB. The threshold is a power, hence the division by 10, because sEnv follows squared
            // samples.
            const double offsetDb = 2.0 - 14.0 * a;
            const double threshold = std::pow (10.0, ((1.0 - a) * 10.0 - 52.0) / 10.0);
            const double maxCutDb = 14.0 * a;

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                std::vector<float> delayed (static_cast<size_t> (channels));
                float sum = 0.0f;
                for (int c = 0; c < channels; ++c)
                {
                    // Read before it is overwritten, the slot holds the sample from lookahead
                    // frames ago. The stride is numChannels even when the buffer has fewer
                    // channels.
                    auto& slot = delayRing[static_cast<size_t> (pos * numChannels + c)];
                    delayed[static_cast<size_t> (c)] = slot;
                    slot = buffer.getSample (c, i);
                    sum += slot;
                }
                const float mono = sum / static_cast<float> (std::max (channels, 1));

                // The cast to float between the stages is part of the reference result; without it
                // the rounding, and so the output, would differ.
                const auto s = static_cast<float> (bandPass2.processSample (static_cast<float> (bandPass1.processSample (mono, 0)), 0));
                const float sOut = sDelay[static_cast<size_t> (pos)];
                sDelay[static_cast<size_t> (pos)] = s;
                const auto b = static_cast<float> (bodyLowPass.processSample (static_cast<float> (bodyHighPass.processSample (mono, 0)), 0));
                const double crossing = (mono >= 0.0f) != (prevMono >= 0.0f) ? 1.0 : 0.0;
                prevMono = mono;
                sEnv += (static_cast<double> (s) * s - sEnv) * sEnvCoef;
                bodyEnv += (static_cast<double> (b) * b - bodyEnv) * bodyEnvCoef;
                zcRate += (crossing - zcRate) * zcCoef;

                double wanted = 0.0;
                if (enabled && sEnv > threshold && maxCutDb > 0.05)
                {
                    // The small constants keep the logarithm finite when an envelope has decayed
                    // to nothing.
                    const double ratioDb = 10.0 * std::log10 ((sEnv + 1.0e-15) / (bodyEnv + 1.0e-15));
                    const double x = ratioDb - offsetDb;
                    // No cut below the knee, nor when the band is no stronger than the body and
                    // the mono signal crosses zero fewer than 4400 times a second. From x = -2 to
                    // 2 a parabola eases in and meets the straight line at 2.7 dB with the same
                    // slope; at x = 0 it gives 0.675 dB.
                    if (! (x <= -2.0 || (zcRate < 4400.0 / sampleRate && ratioDb <= 0.0)))
                        wanted = std::min (maxCutDb, x < 2.0 ? (x + 2.0) * (x + 2.0) * 1.35 * 0.125 : 1.35 * x);
                }
                cutDb = (cutDb - wanted) * (wanted > cutDb ? attackCoef : releaseCoef) + wanted;
                // The counter advances with every sample and runs on across blocks, so the block
                // size does not shift the points where the filter is redesigned.
                if (++sampleCounter % 8 == 0 && std::abs (cutDb - designedCutDb) > 0.02)
                {
                    designedCutDb = cutDb;
                    designPeak (cut, sampleRate, frequency, q, -designedCutDb);
                }

                // Fades the effect in and out over about 10 ms when it is switched. Fully off, the
                // output is still the delayed input, so the latency stays the same.
                mix += ((enabled ? 1.0 : 0.0) - mix) * mixCoef;
                const auto wet = static_cast<float> (mix);
                for (int c = 0; c < channels; ++c)
                {
                    const float dry = delayed[static_cast<size_t> (c)];
                    // Listening puts the band signal, delayed like the dry one, on every channel;
                    // the cut filter is not run then and its state stands still.
                    buffer.setSample (c, i, enabled && listen ? sOut : wet * (static_cast<float> (cut.processSample (dry, c)) - dry) + dry);
                }
                pos = (pos + 1) % lookahead;
            }
        }

    private:
        double approach (double seconds) const { return 1.0 - std::exp (-1.0 / (seconds * sampleRate)); }

        void updateFilters()
        {
            const double bandQ = DeEsser::bandQForCutQ (q);
            designBandPass (bandPass1, sampleRate, frequency, bandQ);
            designBandPass (bandPass2, sampleRate, frequency, bandQ);
            // Uses the cut last designed, so moving the frequency or width in mid-cut keeps its
            // depth.
            designPeak (cut, sampleRate, frequency, q, -designedCutDb);
        }

        double sampleRate;
        int numChannels;
        bool enabled = false, listen = false;
        float frequency = 6000.0f, amount = 0.45f, q = 2.2f;
        BiquadStage cut, bandPass1, bandPass2, bodyHighPass, bodyLowPass;
        double sEnv = 1.0e-12, bodyEnv = 1.0e-12, zcRate = 0.0, cutDb = 0.0, designedCutDb = 0.0;
        float prevMono = 0.0f;
        double sEnvCoef = 0.0, bodyEnvCoef = 0.0, zcCoef = 0.0, attackCoef = 0.0, releaseCoef = 0.0, mixCoef = 0.0, mix = 0.0;
        int lookahead = 1, pos = 0;
        unsigned sampleCounter = 0;
        std::vector<float> delayRing, sDelay;
    };
}
