#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <vector>

namespace testing_support
{
    // Runs the message loop for about this long (async updates, timers).
    void pumpMessages (int milliseconds);

    // Mono recording of spoken words shipped by alsa-utils (48 kHz), scaled to
    // floats in -1..1; empty when the file is missing.
    std::vector<float> loadPackagedSpeech (const char* fileName = "Front_Center.wav");

    std::vector<float> sine (double frequencyHz, double sampleRate, int numSamples, float amplitude);
    std::vector<float> whiteNoise (int numSamples, float amplitude, unsigned seed = 1);

    // A buffer of numChannels copies of one signal.
    juce::AudioBuffer<float> toBuffer (const std::vector<float>& signal, int numChannels);
}
