/*
 * A noisy tone signal goes through the Denoiser as one block and through a plain rewrite of the
 * same algorithm sample by sample, and the two outputs are compared. The rewrite keeps its input,
 * its overlap-add sum and its dry delay in three rings that share one position. Each completed hop
 * transforms the latest frame, derives a gain per bin from the profile and the previous frame, and
 * adds the result back into the ring. Samples must therefore be fed in order, from a fresh object.
 */
#include "engine/dsp/Denoiser.h"
#include "tests/support/StraightforwardFft.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr int size = Denoiser::fftSize;

    // The noise reduction written the plain way, one channel, profile
    // installed and the stage on: a full complex FFT of every frame, the gain
    // of all 2048 bins computed inline, a complex inverse and the real part
    // overlap-added. The optimised module must give the same output.
    class StraightforwardDenoiser
    {
    public:
        StraightforwardDenoiser (double rate, float depthAmount, const std::vector<float>& noiseProfile)
            : sampleRate (rate), depth (depthAmount), profile (noiseProfile.begin(), noiseProfile.end())
        {
            // The root of a periodic Hann window. It is applied before the forward and after the
            // inverse transform, so the two together weight a frame by the Hann window itself.
            for (int k = 0; k < size; ++k)
                window[static_cast<size_t> (k)] = std::sqrt (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * k / size));
        }

        float processSample (float x)
        {
            // The slot still holds what was written one full turn ago, so it is read before it is
            // overwritten. That makes the dry path a delay of exactly size samples.
            const auto at = static_cast<size_t> (pos);
            const float dry = dryRing[at];
            dryRing[at] = x;
            inRing[at] = x;
            const float wet = olaRing[at];
            // Cleared once read, because later frames add into this slot for the next turn of the
            // ring.
            olaRing[at] = 0.0f;
            // Moves on before hop() runs, so that pos then points at the oldest sample and the
            // frame is read from oldest to newest.
            pos = (pos + 1) % size;

            if (++hopCount == Denoiser::hopSize)
            {
                hopCount = 0;
                hop();
            }

            // Starting from 1, mix stays at 1 and the output is the processed sound from the first
            // sample. The crossfade formula stays in place because dry + (wet - dry) can round
            // differently from wet alone.
            mix += (1.0f - mix) * 0.004f;
            return dry + (wet - dry) * mix;
        }

    private:
        void hop()
        {
            for (int k = 0; k < size; ++k)
            {
                re[static_cast<size_t> (k)] = inRing[static_cast<size_t> ((pos + k) % size)] * window[static_cast<size_t> (k)];
                im[static_cast<size_t> (k)] = 0.0;
            }
            testing_support::straightforwardFft (re, im, false);

            // The lowest gain a bin may get: at depth 0.6 it is 22 * 0.6 + 4 = 17.2 dB down, a
            // factor of about 0.138.
            const double floorGain = std::pow (10.0, -(22.0 * depth + 4.0) / 20.0);
            for (int k = 0; k < size; ++k)
            {
                const auto bin = static_cast<size_t> (k);
                // Bins above size / 2 mirror the lower ones, so they take the mirrored frequency:
                // at 48 kHz bin 2047 counts as bin 1, 23.4 Hz. Without this they would get the
                // wrong weight.
                const double f = (k <= size / 2 ? k : size - k) * sampleRate / size;
                const double weight = f >= 1000.0 && f <= 4000.0 ? 0.88 : 1.08;
                const double noise = (1.05 * depth + 1.0) * profile[bin] * weight;
                const double snr = (re[bin] * re[bin] + im[bin] * im[bin]) / std::max (noise, 1e-20);
                // The smoothed signal-to-noise estimate: 92 % from the previous frame's gain and
                // ratio, 8 % from this frame's excess over the noise. With both histories starting
                // at 1, a first frame with snr 1 gives xi = 0.92 and a gain of about 0.48.
                double xi = 0.92 * prevGain[bin] * prevGain[bin] * prevSnr[bin] + (1.0 - 0.92) * std::max (snr - 1.0, 0.0);
                xi = std::max (xi, 1e-6);
                gains[bin] = std::max (floorGain, xi / (1.0 + xi));
                prevSnr[bin] = snr;
            }
            for (int k = 0; k < size; ++k)
            {
                double sum = 0.0, weights = 0.0;
                // Triangular weights 1, 2, 3, 2, 1 over five bins. The range is cut at the ends
                // rather than wrapped, so bin 0 uses 3, 2, 1 and divides by 6 instead of 9.
                for (int j = std::max (k - 2, 0); j <= std::min (k + 2, size - 1); ++j)
                {
                    sum += (3 - std::abs (j - k)) * gains[static_cast<size_t> (j)];
                    weights += 3 - std::abs (j - k);
                }
                const auto bin = static_cast<size_t> (k);
                re[bin] *= sum / weights;
                im[bin] *= sum / weights;
                // The smoothed gain is what the next frame's estimate uses. It can be stored only
                // now, since the first loop still needs the previous frame's value.
                prevGain[bin] = sum / weights;
            }

            testing_support::straightforwardFft (re, im, true);
            // Frame sample k goes back to the ring slot its input came from, so it leaves size
            // samples after it entered, in step with the dry path. Only the real part is used: an
            // unmirrored profile gives mirrored bins different gains, which leaves an imaginary
            // part.
            for (int k = 0; k < size; ++k)
                olaRing[static_cast<size_t> ((pos + k) % size)] += static_cast<float> (re[static_cast<size_t> (k)] * window[static_cast<size_t> (k)] * 0.5);
        }

        double sampleRate;
        float depth;
        std::vector<double> profile;
        std::vector<double> window = std::vector<double> (size);
        std::vector<float> inRing = std::vector<float> (size), olaRing = std::vector<float> (size), dryRing = std::vector<float> (size);
        std::vector<double> prevGain = std::vector<double> (size, 1.0), prevSnr = std::vector<double> (size, 1.0);
        std::vector<double> re = std::vector<double> (size), im = std::vector<double> (size), gains = std::vector<double> (size);
        int pos = 0, hopCount = 0;
        float mix = 1.0f;
    };

    // Room noise with a voice-like tone stack that comes and goes, so that the
    // gains move over their whole range.
    std::vector<float> testSignal (int numSamples)
    {
        auto signal = testing_support::whiteNoise (numSamples, 0.02f, 9);
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / 48000.0;
            const double envelope = 0.5 + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1.3 * t);
            double voice = 0.0;
            for (int harmonic = 1; harmonic <= 12; ++harmonic)
                voice += std::sin (2.0 * juce::MathConstants<double>::pi * 140.0 * harmonic * t) / harmonic;
            signal[static_cast<size_t> (i)] += static_cast<float> (0.1 * envelope * envelope * voice);
        }
        return signal;
    }

    // A profile with some structure (a hum line and a tilt), not mirrored
    // exactly, as a loaded file may hold.
    std::vector<float> testProfile()
    {
        std::vector<float> profile (size);
        // Uniform noise of amplitude 0.02 has the power 0.02^2 / 3, and the squared window sums to
        // 1024, so the base value of about 0.137 is the bin power expected from the noise in
        // testSignal. Bin 3 is raised 20 times as the hum line.
        for (int k = 0; k < size; ++k)
            profile[static_cast<size_t> (k)] = 0.02f * 0.02f / 3.0f * 1024.0f * (1.0f + 0.5f * std::sin (0.013f * k)) * (k == 3 ? 20.0f : 1.0f);
        return profile;
    }
}

// The double-precision work of both forms agrees so closely that the single
// precision outputs agree within 1e-9 (for this signal, bit for bit).
TEST (DenoiseReference, OptimisedStageGivesTheStraightforwardOutput)
{
    struct Case { double rate; float depth; };
    // The rate moves the 1 to 4 kHz band across the bins: 43 to 170 at 48 kHz, but 22 to 85 at 96
    // kHz. The depths include both ends of the range.
    for (const Case c : { Case { 48000.0, 0.6f }, Case { 44100.0, 0.0f }, Case { 96000.0, 1.0f } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, depth " << c.depth);
        const auto profile = testProfile();
        const auto input = testSignal (3 * 48000);

        Denoiser denoiser;
        denoiser.setEnabled (true);
        denoiser.setDepth (c.depth);
        denoiser.setNoiseProfile (profile.data(), size);
        // Prepared after the stage is on and the profile installed, so that it starts fully faded
        // in, as the reference does with its mix of 1.
        denoiser.prepare (c.rate, 1);
        StraightforwardDenoiser reference (c.rate, c.depth, profile);

        auto buffer = testing_support::toBuffer (input, 1);
        denoiser.process (buffer);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_NEAR (buffer.getSample (0, i), reference.processSample (input[static_cast<size_t> (i)]), 1e-9) << "sample " << i;
    }
}
