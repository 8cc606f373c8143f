#pragma once

#include "engine/dsp/LookaheadGainRing.h"
#include "engine/dsp/RunDelay.h"
#include "engine/dsp/FineTruePeakDetector.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Lookahead limiter that holds true peaks under the ceiling: each frame's
// needed gain enters a ring as soon as the true-peak detector has seen the
// stretches on both sides of the frame (a few samples after the frame entered
// the delay), the gain falls along the straightest line that reaches every
// need in time and climbs back no faster than the speed's two one-poles allow.
// Switched off it fades its effect out and keeps the delay.
class OutputLimiter
{
public:
    OutputLimiter();

    void setEnabled (bool shouldLimit);  // off fades the limiting out over 10 ms
    void setCeilingDb (float ceilingDb); // dBTP
    void setSpeed (int newSpeedIndex);   // LimiterSpeed: 0 AUTO, 1 FAST, 2 SMOOTH

    void prepare (double newSampleRate, int newNumChannels);
    void reset() noexcept;

    // Limits channels 0 .. min(buffer channels, prepared channels) - 1 in
    // place, delayed by getLookahead() samples whether on or off.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // True peaks are held this far under the ceiling: between the detector's
    // eight points a peak may lie up to 0.03 dB higher (at 0.45 of the rate),
    // and the ramp's gain moves across the interpolator's window.
    static constexpr double peakMarginDb = 0.03;

    int getLookahead() const noexcept { return lookahead; }
    bool isEnabled() const noexcept { return enabled; }
    float getGrDb() const noexcept { return grDb; } // positive dB, largest of the last block, 0 when off

private:
    // A run of frames goes through in three passes, each over the whole run:
    // the needs the detectors' estimates call for, the ramp's gain after each
    // frame (the one step that depends on the step before), and the frames
    // leaving the delay limited by those gains.
    void measureNeeds (const float* const* channels, int numActive, int start, int count, float* needs) noexcept;
    void followNeeds (const float* needs, int count, float* gains) noexcept;
    void followNeed (float need) noexcept;
    float limitLeaving (float* const* channels, int numActive, int start, int count, const float* gains) noexcept; // the smallest gain applied
    void followMix (int count, float* mixes) noexcept;
    void updateCoefficients() noexcept;

    double sampleRate = 48000.0;
    int speedIndex = 0;
    int numChannels = 2;
    bool enabled = true;
    float lookaheadMs = 2.5f;
    float ceilingLinear = 0.0f;    // no sample leaves above it
    float peakTargetLinear = 0.0f; // true peaks are held under it, a small margin under the ceiling
    int lookahead = 120;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float mixCoef = 0.002f;
    RunDelay delay;
    LookaheadGainRing gainRing; // one slot per frame whose need is known, lookahead - detector delay
    int needIndex = 0;          // gainRing's slot of the newest need
    std::vector<FineTruePeakDetector> peakDetectors = std::vector<FineTruePeakDetector> (2);
    std::vector<const float*> leavingRuns = std::vector<const float*> (2); // where each channel's run leaving the delay lies
    float lastStretchPeak = 0.0f; // the detectors' previous estimate, the stretch before the newest frame with a need
    float gain = 1.0f;
    float releaseGain = 1.0f;
    float grDb = 0.0f;
    float mix = 1.0f;
};
