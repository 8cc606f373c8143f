#include "engine/dsp/PauseGate.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{
    constexpr int blockSize = 512;

    // One second of stereo phrases and pauses: half a second of voice-level
    // noise, then room tone far under the threshold, so the gate opens, holds,
    // closes and reopens.
    juce::AudioBuffer<float> phrasesAndPauses (int rate)
    {
        juce::AudioBuffer<float> buffer (2, rate);
        std::mt19937 generator (4);
        std::normal_distribution<float> noise (0.0f, 1.0f);
        for (int i = 0; i < rate; ++i)
        {
            const float level = i < rate / 2 ? 0.1f : 0.0005f;
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, level * noise (generator));
        }
        return buffer;
    }

    void pauseGatePerSecond (benchmark::State& state)
    {
        const int rate = static_cast<int> (state.range (0));
        PauseGate gate;
        gate.setThresholdDb (-42.0f);
        gate.prepare (rate, 2);
        const auto source = phrasesAndPauses (rate);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::ScopedNoDenormals noDenormals;

        for (auto _ : state)
        {
            for (int start = 0; start + blockSize <= rate; start += blockSize)
            {
                for (int channel = 0; channel < 2; ++channel)
                    block.copyFrom (channel, 0, source, channel, start, blockSize);
                gate.process (block);
            }
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
    }
}

BENCHMARK (pauseGatePerSecond)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kMillisecond);
