/*
 * Times a forward and an inverse transform at two sizes. The inverse writes back into samples, so
 * each iteration after the first transforms the output of the one before.
 */
#include "bench/BenchSignals.h"
#include "engine/dsp/RealFft.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    // The denoiser's frame: one forward and one inverse transform per hop.
    void realFftRoundTrip (benchmark::State& state)
    {
        const int size = static_cast<int> (state.range (0));
        RealFft fft (size);
        const float* noise = bench_signals::oneSecondOfNoise().getReadPointer (0);
        // size may be at most 48000, the length of the noise channel. binIm takes its length from
        // binRe, so it must come after it.
        std::vector<double> samples (noise, noise + size), binRe (static_cast<size_t> (fft.getNumBins())), binIm (binRe.size());

        for (auto _ : state)
        {
            fft.forward (samples.data(), binRe.data(), binIm.data());
            fft.inverse (binRe.data(), binIm.data(), samples.data());
            benchmark::DoNotOptimize (samples.data());
        }
    }
}

BENCHMARK (realFftRoundTrip)->Arg (256)->Arg (2048)->Unit (benchmark::kMicrosecond);
