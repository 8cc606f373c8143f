#pragma once

#include "engine/dsp/RunDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Pulls room tone and breaths down between phrases: a downward expander with a
// soft knee and a floor at the range, opened by a hysteresis switch with a hold
// time. Its gain acts on audio delayed by a 4 ms lookahead, so it opens before
// a sound passes. Switched off it fades its effect out and keeps the delay.
class PauseGate
{
public:
    void setEnabled (bool shouldGate);          // off (or noise learning) targets 0 dB
    void setThresholdDb (float newThresholdDb); // dB, the detector level that opens the gate
    void setRangeDb (float newRangeDb);         // dB, largest attenuation, 0..48
    void setReleaseMs (float newReleaseMs);     // ms, 40..250, the closing time constant

    void prepare (double newSampleRate, int newNumChannels);
    void reset() noexcept;

    // Gates channels 0 .. min(buffer channels, prepared channels) - 1 in place,
    // delayed by getLookahead() samples whether on or off.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    int getLookahead() const noexcept { return lookahead; }
    bool isEnabled() const noexcept { return enabled; }
    float getGrDb() const noexcept { return grDb; } // positive dB, largest of the last block, 0 when off

private:
    // Samples of a run whose detector, gains and delayed output are each
    // worked out in one pass.
    static constexpr int runLength = 256;

    // What changes sample by sample; a run keeps it in registers.
    struct Running
    {
        int holdCounter = 0;
        bool gateOpen = false;
        float envPower = 0.0f;
        float gainDb = 0.0f;
        float mix = 1.0f;
    };

    void loadDetector (const float* const* channels, int numActive, int start, int count, float* detector) const noexcept;
    void runGainsDb (const float* detector, int count, float* gainsDb) noexcept;
    void updateGainDb (Running& r) const noexcept; // switch and smoothing after the envelope
    float smoothedGainDb (float target, float gainDb) const noexcept; // one step toward the target
    static void linearGains (const float* gainsDb, int count, float* gains) noexcept;
    static bool isSteady (const float* gainsDb, int count) noexcept;
    void runMixes (int count, float* mixes) noexcept;
    void applyGains (float* const* channels, int numActive, int start, int count, const float* gains, const float* mixes) noexcept;
    float levelDbOf (float power) const noexcept;
    void updateSwitch (bool atOrAboveThreshold, bool belowHysteresis, Running& r) const noexcept;
    float targetGainDb (float levelDb) const noexcept;
    static float linearGainOf (float gainDb) noexcept;
    void updateCloseCoef() noexcept;
    void updateSwitchPowers() noexcept;

    double sampleRate = 48000.0;
    int numChannels = 2;
    bool enabled = true;
    float thresholdDb = -40.0f;
    float ratio = 2.5f;
    float rangeDb = 18.0f;
    float kneeDb = 8.0f;
    float releaseMs = 130.0f;
    float envCoef = 0.0f; // the detector rises and falls alike
    float openCoef = 0.0f;
    float closeCoef = 0.0f;
    float mixCoef = 0.002f;
    int holdSamples = 0;
    int lookahead = 1;
    float grDb = 0.0f;
    Running running;
    RunDelay delay;

    // The detector powers at the two switch points, so that the switch only
    // needs the level in dB close to them (between the bounds of either),
    // and below which a closed gate's target is the whole range.
    float switchPowersThresholdDb = 1.0f;
    float switchPowersRangeDb = -1.0f;
    double openPower = 0.0;
    double hysteresisPower = 0.0;
    double nearOpenLow = 0.0, nearOpenHigh = 0.0;
    double nearHysteresisLow = 0.0, nearHysteresisHigh = 0.0;
    double wholeRangeBelow = 0.0;
    // Without the level in dB: at or above the first the switch is open,
    // below the second it is under its hysteresis, and below the third a
    // closed gate's target is the whole range.
    double surelyOpenPower = 0.0;
    double surelyUnderHysteresisPower = 0.0;
    double surelyWholeRangePower = 0.0;
};
