#include "bench/BlockLoop.h"
#include "engine/dsp/DeEsser.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
    constexpr int benchRate = 48000;
    constexpr int blockSize = 512;

    // One second of stereo hiss loud enough to keep the cut moving, so the
    // cut filter is redesigned as often as the de-esser allows.
    const juce::AudioBuffer<float>& oneSecondOfHiss()
    {
        static const auto buffer = []
        {
            juce::AudioBuffer<float> hiss (2, benchRate);
            std::mt19937 generator (9);
            std::normal_distribution<float> noise (0.0f, 0.1f);
            for (int i = 0; i < benchRate; ++i)
            {
                const float burst = (i / 2400) % 2 == 0 ? 1.0f : 0.1f;
                for (int channel = 0; channel < 2; ++channel)
                    hiss.setSample (channel, i, burst * noise (generator));
            }
            return hiss;
        }();
        return buffer;
    }

    // The de-esser per second of stereo 48 kHz audio, cutting or listening.
    void deEsserPerSecond (benchmark::State& state)
    {
        DeEsser deEsser;
        deEsser.setEnabled (true);
        deEsser.setListen (state.range (0) != 0);
        deEsser.setAmount (0.8f);
        deEsser.prepare (benchRate, 2);

        processSourceInBlocks (state, oneSecondOfHiss(), blockSize, [&deEsser] (juce::AudioBuffer<float>& block) { deEsser.process (block); });
    }
}

BENCHMARK (deEsserPerSecond)->ArgName ("listen")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
