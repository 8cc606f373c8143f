#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace testing_support
{
    // Runs every message already waiting: the async steps the test itself set
    // off on the message thread (a triggered click, an async update), however
    // late this thread gets to run.
    void runPendingMessages();

    // Runs the waiting messages, then the message loop until this long has
    // passed: for a check that nothing happens meanwhile.
    void pumpMessages (int milliseconds);

    // Runs the message loop until done answers true or timeoutMs have passed
    // (long enough for a loaded machine); returns done's last answer.
    bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMs = 20000);

    // Mono recording of spoken words shipped by alsa-utils (48 kHz), scaled to
    // floats in -1..1; empty when the file is missing.
    std::vector<float> loadPackagedSpeech (const char* fileName = "Front_Center.wav");

    // The packaged phrases one after another, each two words with a short
    // gap, at 0 dB RMS over the phrases, cut or padded to length samples; with
    // pauses, 0.5 to 1 s of silence between phrases. Silence when the files
    // are missing.
    std::vector<float> packagedRead (bool withPauses, size_t length);

    std::vector<float> sine (double frequencyHz, double sampleRate, int numSamples, float amplitude);
    std::vector<float> whiteNoise (int numSamples, float amplitude, unsigned seed = 1);
    // Pink noise (Kellet's three-pole filter on white noise of amplitude 1), unscaled.
    std::vector<float> pinkNoise (int numSamples, unsigned seed = 1);

    // What build (rate) gives, built once per rate for the whole test run:
    // material tables that several cases share.
    template <typename Item>
    const std::vector<Item>& builtOncePerRate (double rate, std::vector<Item> (*build) (double))
    {
        static std::map<double, std::vector<Item>> cache;
        auto found = cache.find (rate);
        if (found == cache.end())
            found = cache.emplace (rate, build (rate)).first;
        return found->second;
    }

    // A buffer of numChannels copies of one signal.
    juce::AudioBuffer<float> toBuffer (const std::vector<float>& signal, int numChannels);

    // Runs a DSP module's in-place process over a signal (one vector per
    // channel) in blocks of blockSize and returns the output; denormals are
    // flushed as in the processor's block.
    template <typename Module>
    std::vector<std::vector<float>> processInBlocks (Module& module, std::vector<std::vector<float>> signal, int blockSize)
    {
        juce::ScopedNoDenormals noDenormals;
        const int numChannels = static_cast<int> (signal.size());
        const int length = numChannels > 0 ? static_cast<int> (signal[0].size()) : 0;
        std::vector<float*> pointers (signal.size());
        for (int start = 0; start < length; start += blockSize)
        {
            for (int channel = 0; channel < numChannels; ++channel)
                pointers[static_cast<size_t> (channel)] = signal[static_cast<size_t> (channel)].data() + start;
            juce::AudioBuffer<float> block (pointers.data(), numChannels, std::min (blockSize, length - start));
            module.process (block);
        }
        return signal;
    }
}
