#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

// Feeds a prepared source through processBlock in blocks of block's length,
// copied into block (whole blocks only).
template <typename ProcessBlock>
void feedSourceThroughBlock (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& block, ProcessBlock&& processBlock)
{
    const int blockSize = block.getNumSamples();
    for (int start = 0; start + blockSize <= source.getNumSamples(); start += blockSize)
    {
        for (int channel = 0; channel < source.getNumChannels(); ++channel)
            block.copyFrom (channel, 0, source, channel, start, blockSize);
        processBlock (block);
    }
}

// Feeds a prepared source through processBlock in blocks of blockSize, once
// per benchmark iteration (whole blocks only).
template <typename ProcessBlock>
void processSourceInBlocks (benchmark::State& state, const juce::AudioBuffer<float>& source, int blockSize, ProcessBlock&& processBlock)
{
    juce::AudioBuffer<float> block (source.getNumChannels(), blockSize);
    for (auto _ : state)
    {
        feedSourceThroughBlock (source, block, processBlock);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
}
