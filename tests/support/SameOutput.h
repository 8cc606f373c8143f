#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace testing_support
{
    // What "the same output" means for a faster form of a module: every sample
    // within 1e-5 (-100 dBFS) of the reference form, every published reading
    // within 0.01 dB, at each of these rates and block sizes.
    inline constexpr float sameOutputTolerance = 1.0e-5f;
    inline constexpr double sameReadingToleranceDb = 0.01;
    inline constexpr double sameOutputRates[] = { 44100.0, 48000.0, 96000.0 };
    inline constexpr int sameOutputBlockSizes[] = { 1, 64, 512, 4096 };

    using Channels = std::vector<std::vector<float>>;

    struct Material
    {
        std::string name;
        Channels channels; // stereo
    };

    // The benchmarks' speech-like material (quarter-second phrases of noise
    // over room noise, loud enough for the limiter) and the packaged speech
    // recordings as stereo pairs, one of them hot enough to reach the ceiling.
    // The recordings are taken sample for sample at every rate.
    std::vector<Material> sameOutputMaterial (double sampleRate);

    // One comparison of the rule: a material's first channels at one rate, in
    // blocks of one size.
    struct SameOutputCase
    {
        double sampleRate;
        const Material& material;
        Channels input;
        int blockSize;

        int numChannels() const noexcept { return static_cast<int> (input.size()); }
        // Which quarter of the input (0..3) the sample at firstSample lies in,
        // for settings that move as the material plays.
        int quarterOf (int firstSample) const noexcept;
        std::string describe() const;
    };

    // Every rate, material and block size of the rule, with each of the
    // channel counts given (at most 2).
    void forEachSameOutputCase (std::initializer_list<int> channelCounts, const std::function<void (const SameOutputCase&)>& check);

    // Runs the signal through process in place, in blocks of blockSize, with
    // denormals flushed as in the processor's block; process also gets the
    // index of the block's first sample.
    using BlockProcess = std::function<void (juce::AudioBuffer<float>& block, int firstSample)>;
    Channels runInBlocks (Channels signal, int blockSize, const BlockProcess& process);

    // Largest sample difference over all channels; equal lengths assumed.
    float largestDifference (const Channels& a, const Channels& b);

    // Power in dB for comparing readings, -100 at or below 1e-10.
    double powerDb (double power);
}
