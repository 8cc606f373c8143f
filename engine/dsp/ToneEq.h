#pragma once

#include "engine/dsp/BiquadStage.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The voice chain's tone shaping: a clean high-pass (first plus second order)
// and a de-mud cut (low shelf plus bell) run before leveling; a presence bell
// and an air shelf run after the pause gate. Each of the four sections fades
// in and out with its own 10 ms mix, so a switch never clicks. The editor's EQ
// curve keeps an instance of its own that never runs audio.
class ToneEq
{
public:
    // Switches, written by the owner before each block.
    bool enabled = true;
    bool hpfOn = true;
    bool deMudOn = false;
    bool presenceOn = false;
    bool airOn = false;

    // Each setter clamps to its range and redesigns only when the value moved
    // by more than its threshold (0.1 Hz, 0.02 dB); a smaller change is ignored.
    void setHpfFrequency (float hz) noexcept;      // 40..160 Hz
    void setDeMudGain (float gainDb) noexcept;     // -6..0 dB
    void setPresenceGain (float gainDb) noexcept;  // 0..4.5 dB
    void setAirGain (float gainDb) noexcept;       // 0..4.5 dB

    void prepare (double newSampleRate, int newNumChannels);
    // Clears the filter memories and snaps every mix to its switch.
    void reset() noexcept;

    // The two chain steps, in place; channels beyond the prepared count pass.
    void processCleanAndDeMud (juce::AudioBuffer<float>& buffer) noexcept;
    void processPresenceAndAir (juce::AudioBuffer<float>& buffer) noexcept;

    // Magnitude of the sections switched on at frequencyHz (mixes play no part);
    // 1 when the whole EQ is off.
    double magnitudeAt (double frequencyHz) const noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    float getHpfHz() const noexcept { return hpfHz; }
    float getDeMudDb() const noexcept { return deMudDb; }
    float getPresenceDb() const noexcept { return presenceDb; }
    float getAirDb() const noexcept { return airDb; }
    float getHpfMix() const noexcept { return hpfMix; }
    float getDeMudMix() const noexcept { return deMudMix; }
    float getPresenceMix() const noexcept { return presenceMix; }
    float getAirMix() const noexcept { return airMix; }

private:
    void updateCoefficients() noexcept;
    float targetOf (bool sectionOn) const noexcept { return enabled && sectionOn ? 1.0f : 0.0f; }
    float cleanAndDeMudSample (float x, int channel) noexcept;
    float presenceAndAirSample (float x, int channel) noexcept;

    double sampleRate = 48000.0;
    int numChannels = 2;
    float hpfHz = 80.0f;
    float deMudDb = -2.5f;
    float presenceDb = 1.5f;
    float airDb = 1.5f;
    float mixCoef = 0.002f;
    float hpfMix = 1.0f;
    float deMudMix = 0.0f;
    float presenceMix = 0.0f;
    float airMix = 0.0f;
    BiquadStage hpfFirstOrder;
    BiquadStage hpfSecondOrder;
    BiquadStage deMudShelf;
    BiquadStage deMudBell;
    BiquadStage presenceBell;
    BiquadStage airShelf;
};
