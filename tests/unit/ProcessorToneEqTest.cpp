/*
 * Plays sines and noise through the whole processor and judges the tone EQ from what comes out.
 * For the level checks a fresh harness first gets the settings that switch the other stages off
 * and then those of the case, so that the change in RMS between input and output is the EQ's
 * doing. The second test leaves the other stages at the harness's own settings and asks just for
 * finite, bounded samples and a finite loudness reading after a long loud run.
 */
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
    using testing_support::ProcessorHarness;
    using Settings = std::vector<std::pair<const char*, float>>;

    // Every stage but the tone EQ off, so the output level is the EQ's alone.
    const Settings onlyToneEq = { { "declickOn", 0.0f }, { "denoiseOn", 0.0f }, { "auto", 0.0f },
                                  { "gateOn", 0.0f }, { "deessOn", 0.0f }, { "outputOn", 0.0f } };

    const Settings everyEqSectionAtFullGain = { { "eqOn", 1.0f }, { "eqClean", 1.0f }, { "eqDeMud", 1.0f },
                                                { "eqPresence", 1.0f }, { "eqAir", 1.0f }, { "eqHpfHz", 150.0f },
                                                { "eqDeMudDb", -6.0f }, { "eqPresenceDb", 4.5f }, { "eqAirDb", 4.5f } };

    void apply (ProcessorHarness& harness, const Settings& settings)
    {
        for (const auto& [id, value] : settings)
            harness.setParameter (id, value);
    }

    // Leaves out the first half, where filters settle and fades run. The divisor is the count of
    // samples summed, also for an odd length: 5 samples sum indices 2 to 4 and divide by 3. The
    // signal must not be empty, or this divides zero by zero.
    double rmsOfSecondHalf (const std::vector<float>& signal)
    {
        double sum = 0.0;
        for (size_t i = signal.size() / 2; i < signal.size(); ++i)
            sum += static_cast<double> (signal[i]) * signal[i];
        return std::sqrt (sum / static_cast<double> (signal.size() - signal.size() / 2));
    }
}

TEST (ProcessorToneEq, ParametersReachTheChain)
{
    struct Case
    {
        const char* what;
        Settings settings;
        double frequency;
        double lowestDb, highestDb;
    };
    const Case cases[] = {
        { "clean high-pass cuts 40 Hz", { { "eqClean", 1.0f }, { "eqHpfHz", 80.0f } }, 40.0, -60.0, -15.0 },
        { "tone EQ off passes 40 Hz", { { "eqOn", 0.0f } }, 40.0, -0.01, 0.01 },
        { "clean high-pass keeps 1 kHz", { { "eqClean", 1.0f } }, 1000.0, -0.05, 0.05 },
        { "presence lifts 2.8 kHz", { { "eqClean", 0.0f }, { "eqPresence", 1.0f }, { "eqPresenceDb", 4.5f } }, 2800.0, 4.4, 4.6 },
        { "air lifts the top", { { "eqClean", 0.0f }, { "eqAir", 1.0f }, { "eqAirDb", 3.0f } }, 18000.0, 2.7, 3.01 },
        { "de-mud cuts 260 Hz", { { "eqClean", 0.0f }, { "eqDeMud", 1.0f }, { "eqDeMudDb", -6.0f } }, 260.0, -7.5, -6.0 },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness harness;
        apply (harness, onlyToneEq);
        apply (harness, c.settings);
        // One second at 48 kHz, so the measured half holds whole cycles: 20 at 40 Hz, 1400 at 2.8
        // kHz.
        const auto input = testing_support::sine (c.frequency, 48000.0, 48000, 0.25f);
        const auto output = harness.runMono (input, 512);
        const double changeDb = 20.0 * std::log10 (rmsOfSecondHalf (output[0]) / rmsOfSecondHalf (input));
        EXPECT_GT (changeDb, c.lowestDb) << c.what;
        EXPECT_LT (changeDb, c.highestDb) << c.what;
    }
}

TEST (ProcessorToneEq, EverySectionAtFullGainStaysFiniteAtLowRates)
{
    for (const double rate : { 16000.0, 22050.0 })
    {
        ProcessorHarness harness (2, rate);
        apply (harness, everyEqSectionAtFullGain);
        const auto noise = testing_support::whiteNoise (static_cast<int> (rate * 60), 0.9f, 11);
        const auto output = harness.run ({ noise, testing_support::whiteNoise (static_cast<int> (rate * 60), 0.9f, 12) }, 512);

        for (const auto& channel : output)
        {
            // Kept apart from the peak, because std::max (peak, NaN) returns peak and a NaN would
            // go unnoticed there.
            bool finite = true;
            float peak = 0.0f;
            for (const float sample : channel)
            {
                finite = finite && std::isfinite (sample);
                peak = std::max (peak, std::abs (sample));
            }
            EXPECT_TRUE (finite) << rate;
            // About 18 dB above full scale: room for the boosts, but not for a filter that runs
            // away.
            EXPECT_LT (peak, 8.0f) << rate;
        }
        EXPECT_TRUE (std::isfinite (harness.processor.readMeterReadings().outputLoudnessDb)) << rate;
    }
}
