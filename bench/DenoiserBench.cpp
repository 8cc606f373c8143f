#include "bench/BenchSignals.h"
#include "bench/BlockLoop.h"
#include "engine/dsp/Denoiser.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    // The bench noise's own profile: white noise of standard deviation sigma
    // has the power sigma^2 times the window's energy (1024) in every bin.
    void prepareReducing (Denoiser& denoiser, int numChannels)
    {
        constexpr float sigma = 0.05f;
        const std::vector<float> profile (Denoiser::fftSize, sigma * sigma * 1024.0f);
        denoiser.setEnabled (true);
        denoiser.setDepth (0.6f);
        denoiser.setNoiseProfile (profile.data(), Denoiser::fftSize);
        denoiser.prepare (bench_signals::benchRate, numChannels);
    }

    // Blocks of one hop on one channel: each iteration is one hop.
    void runHops (benchmark::State& state, Denoiser& denoiser)
    {
        juce::AudioBuffer<float> source (1, Denoiser::hopSize);
        source.copyFrom (0, 0, bench_signals::oneSecondOfNoise(), 0, 0, Denoiser::hopSize);
        processSourceInBlocks (state, source, Denoiser::hopSize, [&denoiser] (auto& block) { denoiser.process (block); });
    }

    void denoiserHop (benchmark::State& state)
    {
        Denoiser denoiser;
        prepareReducing (denoiser, 1);
        runHops (state, denoiser);
    }

    void denoiserLearningHop (benchmark::State& state)
    {
        Denoiser denoiser;
        denoiser.prepare (bench_signals::benchRate, 1);
        denoiser.setLearning (true);
        runHops (state, denoiser);
    }

    // One second of stereo 48 kHz audio in blocks of 512.
    void denoiserStereoSecond (benchmark::State& state)
    {
        Denoiser denoiser;
        prepareReducing (denoiser, 2);
        processSourceInBlocks (state, bench_signals::oneSecondOfNoise(), 512, [&denoiser] (auto& block) { denoiser.process (block); });
    }
}

BENCHMARK (denoiserHop)->Unit (benchmark::kMicrosecond);
BENCHMARK (denoiserLearningHop)->Unit (benchmark::kMicrosecond);
BENCHMARK (denoiserStereoSecond)->Unit (benchmark::kMillisecond);
