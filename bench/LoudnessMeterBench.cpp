/*
 * Times three loudness meters fed the same second of noise, block by block, at two block lengths.
 * They are prepared once, before the timed loop, and are not prepared again between iterations.
 */
#include "bench/BenchSignals.h"
#include "engine/dsp/LoudnessMeter.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
    // The processor's three meters (input, leveler, output), per second of
    // stereo 48 kHz audio.
    void threeLoudnessMetersPerSecond (benchmark::State& state)
    {
        const int blockSize = static_cast<int> (state.range (0));
        std::array<LoudnessMeter, 3> meters;
        for (auto& meter : meters)
            meter.prepare (bench_signals::benchRate);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::ScopedNoDenormals noDenormals;

        for (auto _ : state)
        {
            bench_signals::forEachBlockOfOneSecond (blockSize, block, [&] (juce::AudioBuffer<float>& b)
            {
                for (auto& meter : meters)
                    meter.process (b);
            });
            // Marks a meter result as used, so the compiler cannot drop the work behind it.
            benchmark::DoNotOptimize (meters[2].kPower);
        }
    }
}

BENCHMARK (threeLoudnessMetersPerSecond)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
