/*
 * Runs the whole processor with its stages switched on and checks two promises of the audio
 * callback: no allocation, and finite output below a ceiling. Both tests use the same demanding
 * material and settings, applied through the harness before the checked blocks run. The allocation
 * test first processes one block outside the count, then counts across normal blocks and one
 * bypassed block. The ceiling test prepares the processor again after its settings are made and
 * runs three seconds at each rate.
 */
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/ProcessorTestAccess.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::ProcessorHarness;

namespace
{
    // Every stage at work, with a profile installed for the denoiser.
    void switchEverythingOn (ProcessorHarness& harness)
    {
        for (auto* id : { "declickOn", "denoiseOn", "eqOn", "eqClean", "eqDeMud", "eqPresence", "eqAir", "auto",
                          "gateOn", "deessOn", "outputOn", "monoCheck" })
            harness.setParameter (id, 1.0f);
        harness.setParameter ("eqPresenceDb", 4.5f);
        harness.setParameter ("eqAirDb", 4.5f);
        harness.setParameter ("deessFreq", 11000.0f);
        harness.setParameter ("deessAmount", 1.0f);
        // The assertion works here because the function returns void; a failure leaves this helper
        // but does not by itself end the calling test.
        ASSERT_TRUE (ProcessorTestAccess::installStateProfile (harness.processor, std::vector<float> (2048, 1.0e-6f)));
    }

    // Speech with noise, clicks and a hot burst: material that makes every
    // stage move.
    std::vector<float> busyMaterial (int numSamples, double rate)
    {
        auto signal = testing_support::whiteNoise (numSamples, 0.003f, 5);
        const auto speech = testing_support::loadPackagedSpeech();
        for (int i = 0; i < numSamples; ++i)
        {
            // Picks the recording's sample for the same moment in time, without interpolation: at
            // 96 kHz, i = 4 reads sample 2.
            const auto source = static_cast<size_t> (static_cast<double> (i) * 48000.0 / rate);
            // Without the recording the noise and clicks remain, and the modulo by a zero size is
            // avoided.
            if (! speech.empty())
                signal[static_cast<size_t> (i)] += 0.8f * speech[source % speech.size()];
            if (i % 9000 == 0)
                signal[static_cast<size_t> (i)] += 0.9f;
        }
        return signal;
    }
}

// The audio thread allocates nothing, whatever the block length, the rate or
// the host's bypass.
TEST (ChainRealtime, BlocksNeverAllocate)
{
    // The announced size is what the host promises and blockSize what it delivers; 64 against 4096
    // tests blocks far beyond the promise.
    struct Case { double rate; int announced; int blockSize; };
    const Case cases[] = {
        { 48000.0, 512, 512 }, { 48000.0, 512, 1 }, { 44100.0, 64, 4096 },
        { 96000.0, 512, 65536 }, { 192000.0, 1024, 777 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, blocks of " << c.blockSize);
        ProcessorHarness harness (2, c.rate, c.announced);
        switchEverythingOn (harness);
        // At least three whole blocks, even for 65536 samples, and otherwise half a second.
        const auto material = busyMaterial (juce::jmax (c.blockSize * 3, static_cast<int> (c.rate * 0.5)), c.rate);
        auto buffer = testing_support::toBuffer (std::vector<float> (material.begin(), material.begin() + c.blockSize), 2);
        juce::MidiBuffer midi;
        harness.processor.processBlock (buffer, midi); // parameter changes settle in the first block

        // Starts after the buffers, the material and the trace text exist, since building those
        // allocates too.
        testing_support::ScopedAllocationCounter counter;
        // A remainder shorter than a block is left out, so the buffer keeps its size and copying
        // into it needs no new memory.
        for (size_t start = 0; start + static_cast<size_t> (c.blockSize) <= material.size(); start += static_cast<size_t> (c.blockSize))
        {
            for (int channel = 0; channel < 2; ++channel)
                buffer.copyFrom (channel, 0, material.data() + start, c.blockSize);
            harness.processor.processBlock (buffer, midi);
        }
        // Still within the count, so the bypass path is held to the same rule.
        harness.processor.processBlockBypassed (buffer, midi);
        EXPECT_EQ (counter.count(), 0);
    }
}

// Every stage at work at every accepted rate, down to just above 8 kHz: the
// output stays finite and under the ceiling.
TEST (ChainRealtime, EveryRateStaysFiniteAndUnderTheCeiling)
{
    for (const double rate : { 8001.0, 11025.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        ProcessorHarness harness (2, rate, 512);
        switchEverythingOn (harness);
        harness.setParameter ("monoCheck", 0.0f);
        // Prepared again so that the run starts with these settings already in place.
        harness.prepare (rate, 512);

        const auto out = harness.runMono (busyMaterial (static_cast<int> (rate * 3), rate), 512);
        // -1 dB is about 0.891, so a 0.9 click on its own would already break the limit if it
        // passed unchanged.
        const float ceiling = juce::Decibels::decibelsToGain (-1.0f);
        for (const auto& channel : out)
            for (const float sample : channel)
            {
                ASSERT_TRUE (std::isfinite (sample));
                ASSERT_LE (std::abs (sample), ceiling);
            }
    }
}
