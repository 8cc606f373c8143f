/*
 * Lets tests run the message loop by hand and makes repeatable test signals. The loop functions
 * build on each other: the conditional wait runs short timed slices, and each slice first drains
 * the queue, then keeps dispatching until its deadline. They dispatch on the calling thread, so
 * they belong on the message thread. The signal functions keep no state between calls: speech is
 * read from WAV files on disk, noise comes from a seeded generator, and a last step copies a mono
 * vector into several channels.
 */
#include "tests/support/TestHelpers.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace juce
{
    // Defined inside JUCE and declared here to reach it; another namespace or parameter type would
    // fail to link.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testing_support
{
    void runPendingMessages()
    {
        // The cap only ends a queue that never empties.
        constexpr juce::uint32 capMs = 20000;
        const auto end = juce::Time::getMillisecondCounter() + capMs;
        // With true, the call returns false on an empty queue instead of waiting, which ends the
        // loop. Messages that handlers post meanwhile are run as well.
        while (juce::dispatchNextMessageOnSystemQueue (true) && juce::Time::getMillisecondCounter() < end) {}
    }

    void pumpMessages (int milliseconds)
    {
        // Taken before the drain, so time spent on waiting messages counts towards the total.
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
        // Asked once more because the last slice may have met the condition just as time ran out;
        // done must therefore bear repeated calls.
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

        // The chunks start after the 12-byte RIFF header. The format chunk is skipped like the
        // others, so the sample format is assumed, not checked.
        size_t at = 12;
        while (at + 8 <= size)
        {
            const auto chunkSize = readU32 (at + 4);
            if (std::memcmp (bytes + at, "data", 4) == 0)
            {
                std::vector<float> samples;
                // A chunk size larger than the rest of the file is cut to the bytes present, so a
                // truncated recording still loads.
                const size_t count = std::min<size_t> (chunkSize, size - at - 8) / 2;
                samples.reserve (count);
                for (size_t i = 0; i < count; ++i)
                {
                    const auto low = bytes[at + 8 + 2 * i];
                    const auto high = bytes[at + 9 + 2 * i];
                    // Little-endian pairs: bytes 00 80 make 0x8000, which is -32768 as a signed
                    // value and gives -1.0.
                    samples.push_back (static_cast<float> (static_cast<std::int16_t> (low | (high << 8))) / 32768.0f);
                }
                return samples;
            }
            // Chunks are padded to an even length: one of 5 bytes moves the position by 8 + 5 + 1
            // = 14.
            at += 8 + chunkSize + (chunkSize & 1);
        }
        return {};
    }

    std::vector<float> packagedRead (bool withPauses, size_t length)
    {
        const char* files[] = { "Front_Center.wav", "Front_Left.wav", "Front_Right.wav", "Rear_Center.wav",
                                "Rear_Left.wav", "Rear_Right.wav", "Side_Left.wav", "Side_Right.wav" };
        const double pauseSeconds[] = { 0.6, 0.9, 0.5, 1.0, 0.7, 0.8 };

        std::vector<float> phrases;
        std::vector<std::vector<float>> loaded;
        for (const auto* file : files)
        {
            loaded.push_back (loadPackagedSpeech (file));
            phrases.insert (phrases.end(), loaded.back().begin(), loaded.back().end());
        }

        double sumOfSquares = 0.0;
        for (const float x : phrases)
            sumOfSquares += static_cast<double> (x) * x;

        std::vector<float> out;
        // Without any loaded phrase nothing would ever be appended, hence the test for empty. Six
        // pauses against eight files shift the pairing: the first phrase is followed by 0.6 s, but
        // on its return at n = 8 by 0.5 s.
        for (size_t n = 0; out.size() < length && ! phrases.empty(); ++n)
        {
            const auto& phrase = loaded[n % loaded.size()];
            out.insert (out.end(), phrase.begin(), phrase.end());
            if (withPauses)
                out.resize (out.size() + static_cast<size_t> (pauseSeconds[n % std::size (pauseSeconds)] * 48000.0), 0.0f);
        }
        out.resize (length, 0.0f);

        if (sumOfSquares > 0.0)
        {
            // Measured over the phrases alone, so pauses don't raise the gain: an RMS of 0.1 gives
            // a gain of 10 either way.
            const auto gain = static_cast<float> (1.0 / std::sqrt (sumOfSquares / static_cast<double> (phrases.size())));
            for (auto& x : out)
                x *= gain;
        }
        return out;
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
        // The same seed repeats the same samples, so channels that should differ need different
        // seeds.
        std::mt19937 generator (seed);
        std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
        std::vector<float> out (static_cast<size_t> (numSamples));
        for (auto& sample : out)
            sample = distribution (generator);
        return out;
    }

    std::vector<float> pinkNoise (int numSamples, unsigned seed)
    {
        const auto white = whiteNoise (numSamples, 1.0f, seed);
        std::vector<float> pink (white.size());
        // Three one-pole filters run side by side from silence, each with a longer memory the
        // nearer its factor is to 1. Their gains at DC add up to about 52.8 with the direct path,
        // so the result can go well beyond ±1.
        double b0 = 0.0, b1 = 0.0, b2 = 0.0;
        for (size_t i = 0; i < white.size(); ++i)
        {
            const double w = white[i];
            b0 = 0.99765 * b0 + w * 0.0990460;
            b1 = 0.96300 * b1 + w * 0.2965164;
            b2 = 0.57000 * b2 + w * 1.0526913;
            pink[i] = static_cast<float> (b0 + b1 + b2 + w * 0.1848);
        }
        return pink;
    }

    juce::AudioBuffer<float> toBuffer (const std::vector<float>& signal, int numChannels)
    {
        juce::AudioBuffer<float> buffer (numChannels, static_cast<int> (signal.size()));
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.copyFrom (channel, 0, signal.data(), static_cast<int> (signal.size()));
        return buffer;
    }
}
