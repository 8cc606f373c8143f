#include "bench/BlockLoop.h"
#include "engine/dsp/DeClicker.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{
    constexpr int benchRate = 48000;

    // One second of stereo voice-like material: a low tone in noise with a
    // click every 50 ms, so that detection and repair run as well.
    const juce::AudioBuffer<float>& oneSecondWithClicks()
    {
        static const auto buffer = []
        {
            juce::AudioBuffer<float> signal (2, benchRate);
            std::mt19937 generator (11);
            std::normal_distribution<float> noise (0.0f, 0.01f);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < benchRate; ++i)
                {
                    const float tone = 0.2f * std::sin (2.0f * juce::MathConstants<float>::pi * 170.0f * static_cast<float> (i) / benchRate);
                    const float click = i % 2400 == 1200 ? 0.4f : 0.0f;
                    signal.setSample (channel, i, tone + noise (generator) + click);
                }
            return signal;
        }();
        return buffer;
    }

    // Cost of one second through the stage; the analysis runs whether the
    // stage is on or off, so both cost about the same.
    void deClickerPerSecond (benchmark::State& state)
    {
        juce::ScopedNoDenormals noDenormals;
        const int blockSize = static_cast<int> (state.range (0));
        DeClicker deClicker;
        deClicker.prepare (benchRate, 2);
        deClicker.setEnabled (state.range (1) != 0);

        processSourceInBlocks (state, oneSecondWithClicks(), blockSize,
                               [&deClicker] (juce::AudioBuffer<float>& block) { deClicker.process (block); });

        const double hopsPerSecond = 2.0 * benchRate / DeClickChannel::hopLength;
        state.counters["perHop"] = benchmark::Counter (hopsPerSecond, benchmark::Counter::kIsIterationInvariantRate
                                                                          | benchmark::Counter::kInvert);
    }
}

BENCHMARK (deClickerPerSecond)->ArgNames ({ "block", "on" })->Args ({ 64, 1 })->Args ({ 512, 1 })->Args ({ 512, 0 })->Unit (benchmark::kMicrosecond);
