/*
 * Times the tone EQ with its four sections switched on, over one second of noise at two block
 * lengths. The EQ is set up once, outside the timed loop, and each block is copied afresh from the
 * noise, so gain does not build up from one iteration to the next.
 */
#include "bench/BenchSignals.h"
#include "engine/dsp/ToneEq.h"

#include <benchmark/benchmark.h>

namespace
{
    // Both chain steps of the tone EQ with every section on, per second of
    // stereo 48 kHz audio.
    void toneEqAllSectionsPerSecond (benchmark::State& state)
    {
        const int blockSize = static_cast<int> (state.range (0));
        ToneEq eq;
        eq.hpfOn = eq.deMudOn = eq.presenceOn = eq.airOn = true;
        eq.prepare (bench_signals::benchRate, 2);
        eq.setPresenceGain (3.0f);
        eq.setAirGain (3.0f);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::ScopedNoDenormals noDenormals;

        for (auto _ : state)
        {
            bench_signals::forEachBlockOfOneSecond (blockSize, block, [&] (juce::AudioBuffer<float>& b)
            {
                // The second step gets the block as the first left it.
                eq.processCleanAndDeMud (b);
                eq.processPresenceAndAir (b);
            });
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
    }
}

BENCHMARK (toneEqAllSectionsPerSecond)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
