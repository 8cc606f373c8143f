/*
 * Builds test signals and runs comparisons of two forms of a module over them.
 * forEachSameOutputCase makes the material anew for each sample rate and hands every combination
 * to a check, which can use runInBlocks to produce an output and largestDifference or powerDb to
 * compare results. The material is two seconds of generated noise and pairs of speech recordings,
 * with both channels of a pair equally long.
 */
#include "tests/support/SameOutput.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace testing_support
{
    namespace
    {
        Channels phrasesAndPauses (double sampleRate)
        {
            const auto rate = static_cast<int> (sampleRate);
            const int numSamples = 2 * rate;
            // The fixed seed repeats the same noise on every run with the same standard library.
            // Both channels draw from one generator in turn, so they differ from each other and
            // the drawing order matters.
            std::mt19937 generator (11);
            std::normal_distribution<float> noise (0.0f, 1.0f);
            Channels channels (2, std::vector<float> (static_cast<size_t> (numSamples)));
            for (int i = 0; i < numSamples; ++i)
            {
                // Integer arithmetic numbers the quarter seconds: at 48 kHz, samples 0 to 11999
                // give 0 and are loud, 12000 to 23999 give 1 and are quiet.
                const float level = (i * 4 / rate) % 2 == 0 ? 0.4f : 0.001f;
                for (auto& channel : channels)
                    channel[static_cast<size_t> (i)] = level * noise (generator);
            }
            return channels;
        }

        Channels speechPair (const char* leftFile, const char* rightFile, float gain)
        {
            auto left = loadPackagedSpeech (leftFile);
            auto right = loadPackagedSpeech (rightFile);
            // Both sides are cut to the shorter recording, so if one is empty the pair is empty,
            // and testing the first channel is enough to notice it.
            const size_t length = std::min (left.size(), right.size());
            left.resize (length);
            right.resize (length);
            for (size_t i = 0; i < length; ++i)
            {
                left[i] *= gain;
                right[i] *= gain;
            }
            return { left, right };
        }
    }

    std::vector<Material> sameOutputMaterial (double sampleRate)
    {
        return {
            { "phrases and pauses", phrasesAndPauses (sampleRate) },
            { "speech, left and right", speechPair ("Front_Left.wav", "Front_Right.wav", 1.0f) },
            { "speech, centred and hot", speechPair ("Front_Center.wav", "Front_Center.wav", 3.0f) },
        };
    }

    int SameOutputCase::quarterOf (int firstSample) const noexcept
    {
        // The added 1 avoids a division by zero for inputs under four samples and makes the
        // quarters slightly long: 96000 samples give 24001, so the last sample, 95999, lies in
        // quarter 3.
        const int quarter = static_cast<int> (input[0].size()) / 4 + 1;
        return std::min (firstSample / quarter, 3);
    }

    std::string SameOutputCase::describe() const
    {
        return material.name + ", " + std::to_string (numChannels()) + " channels at " + std::to_string (static_cast<int> (sampleRate))
               + " Hz in blocks of " + std::to_string (blockSize);
    }

    void forEachSameOutputCase (std::initializer_list<int> channelCounts, const std::function<void (const SameOutputCase&)>& check)
    {
        for (const double sampleRate : sameOutputRates)
            for (const auto& material : sameOutputMaterial (sampleRate))
            {
                // A failed expectation does not stop the test, so the remaining materials are
                // still compared after this one is skipped.
                EXPECT_FALSE (material.channels[0].empty()) << material.name << " is missing";
                if (material.channels[0].empty())
                    continue;
                // Counts of 1 and 2 give 72 calls: 3 rates, 3 materials, 2 counts and 4 block
                // sizes.
                for (const int numChannels : channelCounts)
                    for (const int blockSize : sameOutputBlockSizes)
                        check ({ sampleRate, material, Channels (material.channels.begin(), material.channels.begin() + numChannels), blockSize });
            }
    }

    // The signal is taken by value, so the caller's input stays as it was and can be run through
    // the other form too. It must have at least one channel, and all channels the length of the
    // first.
    Channels runInBlocks (Channels signal, int blockSize, const BlockProcess& process)
    {
        juce::ScopedNoDenormals noDenormals;
        const int length = static_cast<int> (signal[0].size());
        std::vector<float*> pointers (signal.size());
        for (int start = 0; start < length; start += blockSize)
        {
            for (size_t c = 0; c < signal.size(); ++c)
                pointers[c] = signal[c].data() + start;
            // The buffer refers to the signal's own memory, so what process writes lands in the
            // result. The last block may be shorter than the others.
            juce::AudioBuffer<float> block (pointers.data(), static_cast<int> (signal.size()), std::min (blockSize, length - start));
            process (block, start);
        }
        return signal;
    }

    // A sample that is not a number, or infinite, on one side only counts as
    // infinitely far off, so a fault that yields NaN cannot pass as equal.
    float largestDifference (const Channels& a, const Channels& b)
    {
        float largest = 0.0f;
        for (size_t c = 0; c < a.size(); ++c)
            for (size_t i = 0; i < a[c].size(); ++i)
            {
                const float x = a[c][i], y = b[c][i];
                // Equal infinities have to be caught here, since subtracting them would give NaN
                // and count as a difference.
                if (x == y || (std::isnan (x) && std::isnan (y)))
                    continue;
                const float difference = std::abs (x - y);
                largest = std::max (largest, std::isfinite (difference) ? difference : std::numeric_limits<float>::infinity());
            }
        return largest;
    }

    double powerDb (double power)
    {
        // The floor joins the curve without a step, as 1e-10 is exactly -100 dB, and it keeps zero
        // power away from the logarithm.
        return power > 1.0e-10 ? 10.0 * std::log10 (power) : -100.0;
    }
}
