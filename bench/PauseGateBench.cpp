#include "bench/BenchSignals.h"
#include "bench/BlockLoop.h"
#include "engine/dsp/PauseGate.h"

namespace
{
    // One second of stereo phrases and pauses: half a second of voice-level
    // noise, then room tone far under the threshold, so the gate opens, holds,
    // closes and reopens.
    void pauseGatePerSecond (benchmark::State& state)
    {
        const int rate = static_cast<int> (state.range (0));
        juce::ScopedNoDenormals noDenormals;
        PauseGate gate;
        gate.setThresholdDb (-42.0f);
        gate.prepare (rate, 2);
        const auto source = bench_signals::shapedNoise (rate, 4, [rate] (int i) { return i < rate / 2 ? 0.1f : 0.0005f; });
        processSourceInBlocks (state, source, 512, [&gate] (juce::AudioBuffer<float>& block) { gate.process (block); });
    }
}

BENCHMARK (pauseGatePerSecond)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kMillisecond);
