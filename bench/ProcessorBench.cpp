#include "engine/TamsioProcessor.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
    constexpr int benchRate = 48000;

    // One second of stereo speech-level noise, made once.
    const juce::AudioBuffer<float>& oneSecondOfNoise()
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

    // Cost of one second of stereo 48 kHz audio through processBlock.
    void processBlockPerSecond (benchmark::State& state)
    {
        const int blockSize = static_cast<int> (state.range (0));
        TamsioProcessor processor;
        processor.setRateAndBufferSizeDetails (benchRate, blockSize);
        processor.prepareToPlay (benchRate, blockSize);

        const auto& source = oneSecondOfNoise();
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            for (int start = 0; start + blockSize <= benchRate; start += blockSize)
            {
                for (int channel = 0; channel < 2; ++channel)
                    block.copyFrom (channel, 0, source, channel, start, blockSize);
                processor.processBlock (block, midi);
            }
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
    }
}

BENCHMARK (processBlockPerSecond)->Arg (64)->Arg (512)->Arg (4096)->Unit (benchmark::kMillisecond);
