#include "bench/BenchSignals.h"
#include "bench/BlockLoop.h"
#include "engine/TamsioProcessor.h"
#include "engine/dsp/OutputClipper.h"
#include "engine/dsp/OutputLimiter.h"
#include "tests/support/ReferenceOutputLimiter.h"

#include <cmath>

namespace
{
    constexpr int blockSize = 512;

    // One second of loud stereo speech-like material: noise under a syllable
    // envelope of about four per second, peaking up to 12 dB over full scale,
    // so the limiter works most of the time.
    juce::AudioBuffer<float> loudSpeechLike (int rate)
    {
        return bench_signals::shapedNoise (rate, 9, [rate] (int i)
        {
            const double syllable = std::sin (juce::MathConstants<double>::pi * 4.0 * i / rate);
            return 1.3f * static_cast<float> (syllable * syllable);
        });
    }

    // Trim, limiter, clipper and mono check as the chain runs them, per second
    // of stereo audio at the given rate.
    void outputStagePerSecond (benchmark::State& state)
    {
        const int rate = static_cast<int> (state.range (0));
        juce::ScopedNoDenormals noDenormals;
        OutputLimiter limiter;
        limiter.prepare (rate, 2);
        OutputClipper clipper;
        clipper.prepare (rate);

        processSourceInBlocks (state, loudSpeechLike (rate), blockSize, [&] (juce::AudioBuffer<float>& block)
        {
            TamsioProcessor::applyOutputTrim (block, true, 2.0f);
            limiter.setCeilingDb (-1.0f);
            limiter.process (block);
            clipper.setCeilingDb (-1.0f);
            benchmark::DoNotOptimize (clipper.process (block));
            TamsioProcessor::applyMonoCheck (block, true, false);
        });
    }

    // The limiter alone, and the same rule with full ring scans for comparison.
    void outputLimiterPerSecond (benchmark::State& state)
    {
        const int rate = static_cast<int> (state.range (0));
        juce::ScopedNoDenormals noDenormals;
        OutputLimiter limiter;
        limiter.prepare (rate, 2);
        processSourceInBlocks (state, loudSpeechLike (rate), blockSize, [&] (juce::AudioBuffer<float>& block) { limiter.process (block); });
    }

    // The limiter on speech-level material that stays under the ceiling, as
    // it mostly runs in the chain.
    void quietLimiterPerSecond (benchmark::State& state)
    {
        const int rate = static_cast<int> (state.range (0));
        juce::ScopedNoDenormals noDenormals;
        OutputLimiter limiter;
        limiter.prepare (rate, 2);
        const auto quiet = bench_signals::shapedNoise (rate, 9, [rate] (int i)
        {
            const double syllable = std::sin (juce::MathConstants<double>::pi * 4.0 * i / rate);
            return 0.1f * static_cast<float> (syllable * syllable);
        });
        processSourceInBlocks (state, quiet, blockSize, [&] (juce::AudioBuffer<float>& block) { limiter.process (block); });
    }

    void fullScanLimiterPerSecond (benchmark::State& state)
    {
        const int rate = static_cast<int> (state.range (0));
        juce::ScopedNoDenormals noDenormals;
        testing_support::ReferenceOutputLimiter limiter (rate, 2, 0, -1.0f);
        processSourceInBlocks (state, loudSpeechLike (rate), blockSize, [&] (juce::AudioBuffer<float>& block)
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                float frame[2] = { block.getSample (0, i), block.getSample (1, i) };
                limiter.processFrame (frame);
                block.setSample (0, i, frame[0]);
                block.setSample (1, i, frame[1]);
            }
        });
    }
}

BENCHMARK (outputStagePerSecond)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kMillisecond);
BENCHMARK (outputLimiterPerSecond)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kMillisecond);
BENCHMARK (quietLimiterPerSecond)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
BENCHMARK (fullScanLimiterPerSecond)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kMillisecond);
