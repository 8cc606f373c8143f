#include "bench/BenchSignals.h"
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
}

BENCHMARK (processBlockPerSecond)->Arg (64)->Arg (512)->Arg (4096)->Unit (benchmark::kMillisecond);
