#pragma once

#include "engine/dsp/RealFft.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

// Steady-noise reduction against a noise profile (one noise power per bin of a
// 2048-point analysis): a short-time Fourier transform with a hop of 512 and a
// square-root periodic Hann window, a decision-directed Wiener-type gain per
// bin, smoothed across neighbouring bins, and overlap-add resynthesis. The same
// analysis stores power spectra while a new profile is learned.
//
// The stage delays the signal by latencySamples, on or off. process,
// setLearning, setNoiseProfile, clearNoiseProfile and the profile readers are
// only called while the caller holds its own lock over the profile; the
// learning flag, the profile flag and the noise level may also be read
// without it.
class Denoiser
{
public:
    static constexpr int fftSize = 2048;
    static constexpr int numBins = fftSize / 2 + 1;
    static constexpr int hopSize = fftSize / 4;
    static constexpr int latencySamples = fftSize;
    static constexpr int numDisplayBands = 48;
    static constexpr int maxLearnedSpectra = 400;

    Denoiser();

    void setEnabled (bool shouldBeEnabled) noexcept; // "denoiseOn"
    void setDepth (float newDepth) noexcept;         // 0..1, clamped

    // Allocates only for more channels than ever before (two are ready from
    // construction).
    void prepare (double newSampleRate, int newNumChannels);
    void reset() noexcept;

    // The stage of one block with the profile lock held.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // The stage of a block in which the profile lock was busy: only the delay
    // line runs, and the processed sound fades out (and later back in).
    void processDelayOnly (juce::AudioBuffer<float>& buffer) noexcept;

    // true starts learning (nothing changes while already learning). false
    // ends it and returns whether the learn produced a profile; when nothing
    // was being learned, whether a profile is installed.
    bool setLearning (bool shouldLearn) noexcept;

    // Builds the profile from the quieter part of the stored spectra; fails
    // (and changes nothing) with fewer than 3 spectra or a silent channel 0.
    bool finishLearning() noexcept;

    // Installs exactly fftSize noise powers; any other count changes nothing.
    bool setNoiseProfile (const float* values, int numValues) noexcept;
    void clearNoiseProfile() noexcept;

    bool isEnabled() const noexcept { return enabled; }
    bool isLearning() const noexcept { return learning.load (std::memory_order_relaxed); }
    bool hasProfile() const noexcept { return profileValid.load (std::memory_order_relaxed); }
    float getReductionDb() const noexcept { return reductionDb; }
    // Hops of the last block that reduced, over every channel, and the sum of
    // their reductions in dB: 0 after a block that only delayed.
    int getBlockHops() const noexcept { return blockHops; }
    double getBlockReductionSum() const noexcept { return blockReductionSum; }
    float getNoiseLevelDb() const noexcept { return noiseLevelDb.load (std::memory_order_relaxed); }
    std::int64_t getLearnedSamples() const noexcept { return learnSamples; }
    float getLearnPeak() const noexcept { return learnPeak; }
    const std::array<float, numDisplayBands>& getDisplayBands() const noexcept { return displayBands; }

    // Copies the profile as floats; returns how many values it holds: fftSize,
    // or 0 before the first preparation unless one was installed.
    int copyProfile (float* destination) const noexcept;

    static double gainFloorFor (float depth) noexcept;       // linear
    static double noiseScaleFor (float depth) noexcept;
    static double noiseWeightFor (double frequencyHz) noexcept;

    // Sorted positions [first, end) of the stored spectra that a finished
    // learn averages, quietest first.
    static std::pair<int, int> averagedPositions (int numSpectra) noexcept;

private:
    struct DenoiseChannel
    {
        std::vector<float> inRing;   // analysis ring, also the dry delay line
        std::vector<float> olaRing;  // each sample is read once and cleared
        std::vector<double> prevGain;
        std::vector<double> prevSnr;
        int pos = 0;
        int hopCount = 0;
        float mix = 0.0f;
    };

    void sizeChannels (int count);
    void update() noexcept;
    void updateNoiseWeights() noexcept;
    void updateBinNoise() noexcept;
    void processRun (DenoiseChannel& channel, float* samples, int count, float mixTarget, bool mixSettled) noexcept;
    void runHop (DenoiseChannel& channel, bool learningNow) noexcept;
    void readFrame (const DenoiseChannel& channel) noexcept;
    void storeLearnedSpectrum() noexcept;
    double applyNoiseGains (DenoiseChannel& channel) noexcept;
    void smoothGains (DenoiseChannel& channel) const noexcept;
    void overlapAdd (DenoiseChannel& channel) const noexcept;
    void updateProfileStats() noexcept;
    void clearChannel (DenoiseChannel& channel) const noexcept;

    double sampleRate = 48000.0;
    int numChannels = 2;
    bool prepared = false;
    bool enabled = false;
    std::atomic<bool> learning { false };
    std::atomic<bool> profileValid { false };
    float depth = 0.4f;
    double gainFloor = 0.0;
    double noiseScale = 1.0;
    double windowNorm = 0.0;
    float reductionDb = 0.0f;
    std::atomic<float> noiseLevelDb { -100.0f };

    // The analysis and synthesis windows are the same square-root Hann; the
    // overlap-add table also carries the overlap-add gain.
    std::vector<double> analysisWindow;
    std::vector<double> overlapWindow;
    std::vector<double> profile;
    std::vector<double> noiseWeight;  // per bin, for the prepared rate
    std::vector<double> inverseBinNoise; // 1 / the noise power the gain rule assumes per bin at the current depth

    std::vector<float> learnFrames;   // ring of learned power spectra, bins 0..1024 of slot s from s x numBins
    std::vector<float> learnEnergies; // summed power of each slot
    std::vector<std::pair<float, int>> learnOrder;
    int learnWriteIndex = 0;
    std::int64_t learnFrameCount = 0;
    std::int64_t learnSamples = 0;
    float learnPeak = 0.0f;

    std::array<float, numDisplayBands> displayBands {};
    std::vector<DenoiseChannel> channels;

    // Work arrays of the hop, shared by all channels.
    RealFft fft { fftSize };
    std::vector<double> frame;
    std::vector<double> binRe, binIm;
    std::vector<double> gains;

    double blockReductionSum = 0.0;
    int blockHops = 0;
};
