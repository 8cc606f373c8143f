#include "bench/BlockLoop.h"
#include "engine/TamsioProcessor.h"
#include "engine/dsp/LevelCompressor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{
    constexpr int benchRate = 48000;
    constexpr int blockSize = 512;

    // One second of stereo speech-like material: a tone that comes and goes
    // over quiet noise, so the leveler settles, rides and holds.
    const juce::AudioBuffer<float>& oneSecondOfRead()
    {
        static const auto buffer = []
        {
            juce::AudioBuffer<float> read (2, benchRate);
            std::mt19937 generator (5);
            std::normal_distribution<float> noise (0.0f, 0.0003f);
            for (int i = 0; i < benchRate; ++i)
            {
                const bool voiced = (i / 9600) % 2 == 0;
                const float voice = voiced ? 0.05f * std::sin (6.2831853f * 220.0f * static_cast<float> (i) / benchRate) : 0.0f;
                for (int channel = 0; channel < 2; ++channel)
                    read.setSample (channel, i, voice + noise (generator));
            }
            return read;
        }();
        return buffer;
    }

    // The compressor alone, per second of stereo 48 kHz audio.
    void levelCompressorPerSecond (benchmark::State& state)
    {
        LevelCompressor compressor;
        compressor.setSettings (LevelCompressor::settingsForDensity (-16.0f, 0.45f));
        compressor.prepare (benchRate, 2);
        processSourceInBlocks (state, oneSecondOfRead(), blockSize, [&compressor] (juce::AudioBuffer<float>& block) { compressor.process (block); });
    }

    // The same on voiced material, as the leveler marks a read (the makeup
    // learns on every frame), in blocks of the argument's length.
    void levelCompressorOnVoicePerSecond (benchmark::State& state)
    {
        LevelCompressor compressor;
        compressor.setSettings (LevelCompressor::settingsForDensity (-16.0f, 0.45f));
        compressor.prepare (benchRate, 2);
        compressor.setVoiced (true);
        processSourceInBlocks (state, oneSecondOfRead(), static_cast<int> (state.range (0)), [&compressor] (juce::AudioBuffer<float>& block) { compressor.process (block); });
    }

    // The processor with only the leveler and its compressor switched on.
    void levelerInTheChainPerSecond (benchmark::State& state)
    {
        TamsioProcessor processor;
        for (auto* id : { "declickOn", "denoiseOn", "eqOn", "gateOn", "deessOn", "outputOn", "monoCheck" })
            processor.valueTreeState.getParameter (id)->setValueNotifyingHost (0.0f);
        processor.setRateAndBufferSizeDetails (benchRate, blockSize);
        processor.prepareToPlay (benchRate, blockSize);
        juce::MidiBuffer midi;
        processSourceInBlocks (state, oneSecondOfRead(), blockSize, [&processor, &midi] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); });
    }
}

BENCHMARK (levelCompressorPerSecond)->Unit (benchmark::kMicrosecond);
BENCHMARK (levelCompressorOnVoicePerSecond)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (levelerInTheChainPerSecond)->Unit (benchmark::kMicrosecond);
