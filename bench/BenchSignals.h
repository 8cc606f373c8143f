/*
 * Builds seeded Gaussian noise and hands it out in whole blocks, so repeated runs work on the same
 * input. One second of it is kept in a single shared buffer, and the block loop copies from there
 * into the caller's block, so processing in place never changes the source. Noise with a level
 * curve is built afresh on each call.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <random>

namespace bench_signals
{
    constexpr int benchRate = 48000;

    // One second of stereo speech-level noise at 48 kHz, made once.
    inline const juce::AudioBuffer<float>& oneSecondOfNoise()
    {
        static const auto buffer = []
        {
            juce::AudioBuffer<float> noise (2, benchRate);
            std::mt19937 generator (7);
            std::normal_distribution<float> distribution (0.0f, 0.05f);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < benchRate; ++i)
                    noise.setSample (channel, i, distribution (generator));
            return noise;
        }();
        return buffer;
    }

    // Runs one second of the noise through process in blocks of blockSize.
    template <typename Process>
    void forEachBlockOfOneSecond (int blockSize, juce::AudioBuffer<float>& block, Process&& process)
    {
        const auto& source = oneSecondOfNoise();
        // blockSize must be above zero or the loop never ends. A short tail is dropped: at 512, 93
        // blocks cover 47616 samples and the last 384 are not run.
        for (int start = 0; start + blockSize <= benchRate; start += blockSize)
        {
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, source, channel, start, blockSize);
            process (block);
        }
    }

    // numSamples of stereo Gaussian noise, its level set per sample by levelAt(i).
    inline juce::AudioBuffer<float> shapedNoise (int numSamples, unsigned seed, const std::function<float (int)>& levelAt)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        std::mt19937 generator (seed);
        std::normal_distribution<float> noise (0.0f, 1.0f);
        for (int i = 0; i < numSamples; ++i)
        {
            const float level = levelAt (i);
            // Both channels share the level but draw their own noise values, so they are not
            // identical.
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, level * noise (generator));
        }
        return buffer;
    }
}
