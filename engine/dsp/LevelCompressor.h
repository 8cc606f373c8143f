#pragma once

#include "engine/dsp/BiquadStage.h"
#include "engine/dsp/LookaheadDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>


// Lookahead compressor of the leveler: a peak-plus-RMS detector on the mean
// power of the channels (each after a 100 Hz side-chain high-pass, so a centred
// stereo voice reads as the same voice in mono) drives a soft-knee gain that is
// applied to the signal a few milliseconds later. Its makeup gives back what
// the compression took from voiced material, measured on the output over the
// last seconds of voice, so it shapes the dynamics without moving the level.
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
    };

    // Threshold and ratio that the density (0..1) gives around a target level
    // (dB): denser means lower threshold and higher ratio.
    static Settings settingsForDensity (float targetDb, float density) noexcept;

    void setEnabled (bool shouldCompress) noexcept;
    // Whether the coming block is voice: only voiced material teaches the makeup.
    void setVoiced (bool isVoiced) noexcept { voiced = isVoiced; }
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
    float getMakeupDb() const noexcept;

private:
    static constexpr int runLength = 128; // frames worked on pass by pass

    void updateTimeConstants() noexcept;
    void updateCurve() noexcept;
    // What moves from frame to frame.
    struct Running
    {
        float peakEnv = 0.0f;
        float rmsPower = 0.0f;
        float mix = 1.0f;
        double voicedInPower = 0.0;  // running power of voiced frames as they leave the delay
        double voicedOutPower = 0.0; // the same frames after the compression, makeup excluded
        float makeupGain = 1.0f;
    };

    // What each frame of a run needs, filled in pass by pass: each recurrence
    // runs in a short loop and the work between them over the whole run.
    struct Run
    {
        int start = 0;
        int count = 0;
        int voicedSteps = 0; // frames whose voiced powers were taken in alongside the next run
        std::array<float, runLength> detector;
        std::array<float, runLength> gain;      // compression, then with the makeup
        std::array<float, runLength> makeup;
        std::array<float, runLength> mix;
        std::array<double, runLength> inPower;  // each leaving frame's power, then the running one
        std::array<double, runLength> outPower; // the same after the compression
    };

    // The detector's envelopes while a run goes through them.
    struct Envelopes
    {
        float peakEnv, rmsPower;
        float attackCoef, releaseCoef, rmsStep;
        float detectorAfter (float power) noexcept;
    };

    // The running powers of the makeup while a run goes through them.
    struct VoicedPowers
    {
        double in, out;
        double coef;
        void takeIn (Run& run, int i) noexcept;
    };

    void followSideChain (float* const* audio, int channels, Run& current, Run* learnt) noexcept;
    float compressionGains (Run& run) const noexcept; // returns the largest gain reduction in dB
    void prepareMakeup (float* const* audio, int channels, Run& run) noexcept;
    void leavingPowers (float* const* audio, int channels, Run& run) noexcept;
    void finishRun (float* const* audio, int channels, Run& run, bool learnt) noexcept;
    static void makeupCandidates (Run& run) noexcept;
    void takeLearntMakeup (Run& run) noexcept;
    void followMix (Run& run) noexcept;
    static float levelDbOf (float detector) noexcept;

    double sampleRate = 48000.0;
    int numChannels = 2;
    bool enabled = true;
    bool voiced = false;
    float thresholdDb = -20.0f;
    float ratio = 2.5f;
    float kneeDb = 8.0f;
    float slope = 0.0f;    // of the curve over the knee: -(1 - 1 / ratio)
    float halfKnee = 0.0f;
    float underKneeDetector = 0.0f; // detector values below it leave the gain unchanged
    float attackMs = 8.0f;
    float releaseMs = 180.0f;
    float lookaheadMs = 5.0f;
    BiquadStage sideChainHighPass; // one state pair per channel
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float rmsCoef = 0.0f;
    float mixCoef = 0.002f;
    double makeupCoef = 1.0e-5;
    float grDb = 0.0f;
    Running running;
    std::array<Run, 2> runs;
    int lookahead = 1;
    LookaheadDelay delay;
};
