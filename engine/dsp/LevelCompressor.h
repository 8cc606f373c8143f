#pragma once

#include "engine/dsp/BiquadStage.h"
#include "engine/dsp/LookaheadDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Lookahead compressor of the leveler: a peak-plus-RMS detector on the
// correlated mono of the block (after a 100 Hz side-chain high-pass) drives a
// soft-knee gain that is applied to the signal a few milliseconds later.
// Switching off crossfades to the delayed dry signal; the delay stays.
class LevelCompressor
{
public:
    LevelCompressor();

    struct Settings
    {
        float thresholdDb;
        float ratio;
        float kneeDb;
        float makeupDb;
    };

    // Threshold, ratio and makeup that the density (0..1) gives around a
    // target level (dB): denser means lower threshold, higher ratio, more makeup.
    static Settings settingsForDensity (float targetDb, float density) noexcept;

    void setEnabled (bool shouldCompress) noexcept;
    void setSettings (const Settings& newSettings) noexcept;
    void setAttack (float milliseconds) noexcept;
    void setRelease (float milliseconds) noexcept;

    void prepare (double newSampleRate, int newNumChannels);
    void reset() noexcept;

    // Compresses the first min(buffer channels, prepared channels) channels in
    // place, delayed by the lookahead whether on or off; further channels pass
    // untouched.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // Gain change in dB (never positive) of the static curve for a detector
    // level in dB, makeup excluded.
    float gainChangeDb (float detectorDb) const noexcept;

    int getLookahead() const noexcept { return lookahead; }
    bool isEnabled() const noexcept { return enabled; }
    // Largest gain reduction of the last block in dB, makeup excluded; 0 while off.
    float getGainReductionDb() const noexcept { return grDb; }

private:
    void updateTimeConstants() noexcept;
    float processFrame (float* const* audio, int i, int channels) noexcept; // returns the gain change in dB
    float detectorLevelDb (float sideChain) noexcept;

    double sampleRate = 48000.0;
    int numChannels = 2;
    bool enabled = true;
    float thresholdDb = -20.0f;
    float ratio = 2.5f;
    float kneeDb = 8.0f;
    float makeupDb = 0.0f;
    float attackMs = 8.0f;
    float releaseMs = 180.0f;
    float lookaheadMs = 5.0f;
    BiquadStage sideChainHighPass;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float rmsCoef = 0.0f;
    float mixCoef = 0.002f;
    float peakEnv = 0.0f;
    float rmsPower = 0.0f;
    float grDb = 0.0f;
    float mix = 1.0f;
    int lookahead = 1;
    LookaheadDelay delay;
    std::vector<float> inputFrame = std::vector<float> (2);
};
