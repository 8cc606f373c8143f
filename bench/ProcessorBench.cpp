#include "bench/BenchSignals.h"
#include "bench/BlockLoop.h"
#include "engine/TamsioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
    using bench_signals::benchRate;

    constexpr float phraseLevel = 0.4f;
    constexpr float roomLevel = 0.001f;

    // Speech-like audio at the given rate: quarter-second phrases and pauses
    // over room noise, loud enough for the limiter to work.
    juce::AudioBuffer<float> phrasesAndPauses (int rate, int numSamples)
    {
        return bench_signals::shapedNoise (numSamples, 11, [rate] (int i) { return (i * 4 / rate) % 2 == 0 ? phraseLevel : roomLevel; });
    }

    void prepare (TamsioProcessor& processor, int rate, int blockSize)
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    void setSwitch (TamsioProcessor& processor, const char* id, bool on)
    {
        processor.valueTreeState.getParameter (id)->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    // Every module at work: the defaults (de-click, tone EQ high-pass, leveler,
    // pause gate, output stage) plus de-ess and denoise, the denoiser reducing
    // against a profile learned from a second of the room noise.
    void switchEveryModuleOn (TamsioProcessor& processor, int rate, int blockSize)
    {
        for (auto* id : { "declickOn", "denoiseOn", "gateOn", "deessOn" })
            setSwitch (processor, id, true);

        juce::MidiBuffer midi;
        const auto room = bench_signals::shapedNoise (rate, 3, [] (int) { return roomLevel; });
        juce::AudioBuffer<float> block (2, blockSize);
        const auto run = [&] (juce::AudioBuffer<float>& b) { processor.processBlock (b, midi); };
        processor.startNoiseLearning();
        feedSourceThroughBlock (room, block, run);
        processor.stopNoiseLearning();
        feedSourceThroughBlock (room, block, run);
        processor.reset();
    }

    // Cost of one second of stereo 48 kHz audio through processBlock, defaults.
    void processBlockPerSecond (benchmark::State& state)
    {
        const int blockSize = static_cast<int> (state.range (0));
        TamsioProcessor processor;
        prepare (processor, benchRate, blockSize);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            bench_signals::forEachBlockOfOneSecond (blockSize, block, [&] (juce::AudioBuffer<float>& b) { processor.processBlock (b, midi); });
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
    }

    // The whole chain with the defaults as a host runs it (stereo, 512-sample
    // blocks) per second of speech-like audio at the given rate.
    void processBlockPerSecondAtRate (benchmark::State& state)
    {
        const int rate = static_cast<int> (state.range (0));
        constexpr int blockSize = 512;
        TamsioProcessor processor;
        prepare (processor, rate, blockSize);
        juce::MidiBuffer midi;
        processSourceInBlocks (state, phrasesAndPauses (rate, rate), blockSize, [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); });
    }

    // The whole chain with every module at work, per second of stereo
    // speech-like audio at the given rate and block size.
    void everyModulePerSecond (benchmark::State& state)
    {
        const int rate = static_cast<int> (state.range (0));
        const int blockSize = static_cast<int> (state.range (1));
        TamsioProcessor processor;
        prepare (processor, rate, blockSize);
        switchEveryModuleOn (processor, rate, blockSize);

        // Whole blocks of close to one second (one block when a block is
        // longer); the counter gives the cost per second of audio exactly.
        const int numSamples = std::max (1, rate / blockSize) * blockSize;
        juce::MidiBuffer midi;
        processSourceInBlocks (state, phrasesAndPauses (rate, numSamples), blockSize, [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); });
        const double audioSeconds = static_cast<double> (numSamples) / rate * static_cast<double> (state.iterations());
        state.counters["perAudioSecond"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

BENCHMARK (processBlockPerSecond)->Arg (64)->Arg (512)->Arg (4096)->Unit (benchmark::kMillisecond);
BENCHMARK (processBlockPerSecondAtRate)->Arg (44100)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
// On a shared machine the least of several repetitions is the steadiest figure.
BENCHMARK (everyModulePerSecond)->ArgNames ({ "rate", "block" })->ArgsProduct ({ { 48000, 96000 }, { 1, 64, 512, 65536 } })->Unit (benchmark::kMillisecond)
    ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); });
