#include "tests/support/TestHelpers.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testing_support
{
    void runPendingMessages()
    {
        // The cap only ends a queue that never empties.
        constexpr juce::uint32 capMs = 20000;
        const auto end = juce::Time::getMillisecondCounter() + capMs;
        while (juce::dispatchNextMessageOnSystemQueue (true) && juce::Time::getMillisecondCounter() < end) {}
    }

    void pumpMessages (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
        runPendingMessages();
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
        while (! done() && juce::Time::getMillisecondCounter() < end)
            pumpMessages (5);
        return done();
    }

    std::vector<float> loadPackagedSpeech (const char* fileName)
    {
        juce::MemoryBlock data;
        if (! juce::File ("/usr/share/sounds/alsa").getChildFile (fileName).loadFileAsData (data))
            return {};

        // 16-bit PCM mono WAV: walk the chunks to "data".
        const auto* bytes = static_cast<const std::uint8_t*> (data.getData());
        const size_t size = data.getSize();
        auto readU32 = [bytes] (size_t at) { return static_cast<std::uint32_t> (bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24)); };

        size_t at = 12;
        while (at + 8 <= size)
        {
            const auto chunkSize = readU32 (at + 4);
            if (std::memcmp (bytes + at, "data", 4) == 0)
            {
                std::vector<float> samples;
                const size_t count = std::min<size_t> (chunkSize, size - at - 8) / 2;
                samples.reserve (count);
                for (size_t i = 0; i < count; ++i)
                {
                    const auto low = bytes[at + 8 + 2 * i];
                    const auto high = bytes[at + 9 + 2 * i];
                    samples.push_back (static_cast<float> (static_cast<std::int16_t> (low | (high << 8))) / 32768.0f);
                }
                return samples;
            }
            at += 8 + chunkSize + (chunkSize & 1);
        }
        return {};
    }

    std::vector<float> sine (double frequencyHz, double sampleRate, int numSamples, float amplitude)
    {
        std::vector<float> out (static_cast<size_t> (numSamples));
        for (int i = 0; i < numSamples; ++i)
            out[static_cast<size_t> (i)] = amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * frequencyHz * i / sampleRate));
        return out;
    }

    std::vector<float> whiteNoise (int numSamples, float amplitude, unsigned seed)
    {
        std::mt19937 generator (seed);
        std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
        std::vector<float> out (static_cast<size_t> (numSamples));
        for (auto& sample : out)
            sample = distribution (generator);
        return out;
    }

    juce::AudioBuffer<float> toBuffer (const std::vector<float>& signal, int numChannels)
    {
        juce::AudioBuffer<float> buffer (numChannels, static_cast<int> (signal.size()));
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.copyFrom (channel, 0, signal.data(), static_cast<int> (signal.size()));
        return buffer;
    }
}
