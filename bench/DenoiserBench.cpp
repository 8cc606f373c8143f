#include "engine/dsp/Denoiser.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
    constexpr double benchRate = 48000.0;
    constexpr float noiseSigma = 0.01f;

    juce::AudioBuffer<float> noiseBuffer (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> noise (numChannels, numSamples);
        std::mt19937 generator (11);
        std::normal_distribution<float> distribution (0.0f, noiseSigma);
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                noise.setSample (channel, i, distribution (generator));
        return noise;
    }

    // A denoiser reducing against the profile of the bench's own noise: the
    // power of white noise in a bin of the windowed frame is sigma^2 times the
    // window's energy (1024).
    void prepareReducing (Denoiser& denoiser, int numChannels)
    {
        denoiser.setEnabled (true);
        denoiser.setDepth (0.6f);
        denoiser.prepare (benchRate, numChannels);
        const std::vector<float> flat (Denoiser::fftSize, noiseSigma * noiseSigma * 1024.0f);
        denoiser.setNoiseProfile (flat.data(), Denoiser::fftSize);
    }

    // One hop of one channel: a block of exactly one hop length.
    void denoiserHop (benchmark::State& state)
    {
        Denoiser denoiser;
        prepareReducing (denoiser, 1);
        const auto source = noiseBuffer (1, Denoiser::hopSize);
        juce::AudioBuffer<float> block (1, Denoiser::hopSize);

        for (auto _ : state)
        {
            block.copyFrom (0, 0, source, 0, 0, Denoiser::hopSize);
            denoiser.process (block);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
    }

    // One hop of one channel while a profile is learned.
    void denoiserLearningHop (benchmark::State& state)
    {
        Denoiser denoiser;
        denoiser.prepare (benchRate, 1);
        denoiser.setLearning (true);
        const auto source = noiseBuffer (1, Denoiser::hopSize);
        juce::AudioBuffer<float> block (1, Denoiser::hopSize);

        for (auto _ : state)
        {
            block.copyFrom (0, 0, source, 0, 0, Denoiser::hopSize);
            denoiser.process (block);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
    }

    // One second of stereo 48 kHz audio in blocks of 512.
    void denoiserStereoSecond (benchmark::State& state)
    {
        constexpr int blockSize = 512;
        Denoiser denoiser;
        prepareReducing (denoiser, 2);
        const auto source = noiseBuffer (2, static_cast<int> (benchRate));
        juce::AudioBuffer<float> block (2, blockSize);

        for (auto _ : state)
        {
            for (int start = 0; start + blockSize <= source.getNumSamples(); start += blockSize)
            {
                for (int channel = 0; channel < 2; ++channel)
                    block.copyFrom (channel, 0, source, channel, start, blockSize);
                denoiser.process (block);
            }
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
    }
}

BENCHMARK (denoiserHop)->Unit (benchmark::kMicrosecond);
BENCHMARK (denoiserLearningHop)->Unit (benchmark::kMicrosecond);
BENCHMARK (denoiserStereoSecond)->Unit (benchmark::kMillisecond);
