#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <random>

namespace bench_support
{
    // numSamples of stereo Gaussian noise, its level set per sample by levelAt(i).
    inline juce::AudioBuffer<float> shapedNoise (int numSamples, unsigned seed, const std::function<float (int)>& levelAt)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        std::mt19937 generator (seed);
        std::normal_distribution<float> noise (0.0f, 1.0f);
        for (int i = 0; i < numSamples; ++i)
        {
            const float level = levelAt (i);
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, level * noise (generator));
        }
        return buffer;
    }

    // Every benchmark iteration runs the whole source through processBlock in
    // blocks of blockSize, as a host would, with denormals flushed.
    template <typename BlockFunction>
    void runInBlocks (benchmark::State& state, const juce::AudioBuffer<float>& source, int blockSize, BlockFunction&& processBlock)
    {
        juce::ScopedNoDenormals noDenormals;
        juce::AudioBuffer<float> block (source.getNumChannels(), blockSize);
        for (auto _ : state)
        {
            for (int start = 0; start + blockSize <= source.getNumSamples(); start += blockSize)
            {
                for (int channel = 0; channel < source.getNumChannels(); ++channel)
                    block.copyFrom (channel, 0, source, channel, start, blockSize);
                processBlock (block);
            }
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
    }
}
