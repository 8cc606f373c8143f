#include "bench/BenchSignals.h"
#include "bench/BlockLoop.h"
#include "engine/TamsioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    using bench_signals::benchRate;

    // Cost of one second of stereo 48 kHz audio through processBlock.
    void processBlockPerSecond (benchmark::State& state)
    {
        const int blockSize = static_cast<int> (state.range (0));
        TamsioProcessor processor;
        processor.setRateAndBufferSizeDetails (benchRate, blockSize);
        processor.prepareToPlay (benchRate, blockSize);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            bench_signals::forEachBlockOfOneSecond (blockSize, block, [&] (juce::AudioBuffer<float>& b) { processor.processBlock (b, midi); });
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
    }

    // The whole chain as a host runs it (stereo, 512-sample blocks) per second
    // of speech-like audio at the given rate: phrases and pauses, loud enough
    // for the limiter to work.
    void processBlockPerSecondAtRate (benchmark::State& state)
    {
        const int rate = static_cast<int> (state.range (0));
        constexpr int blockSize = 512;
        TamsioProcessor processor;
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        juce::MidiBuffer midi;

        const auto source = bench_signals::shapedNoise (rate, 11, [rate] (int i) { return (i * 4 / rate) % 2 == 0 ? 0.4f : 0.001f; });
        processSourceInBlocks (state, source, blockSize, [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); });
    }
}

BENCHMARK (processBlockPerSecond)->Arg (64)->Arg (512)->Arg (4096)->Unit (benchmark::kMillisecond);
BENCHMARK (processBlockPerSecondAtRate)->Arg (44100)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
