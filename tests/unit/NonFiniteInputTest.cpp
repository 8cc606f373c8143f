/*
 * Renders a quiet voice with a stretch of bad samples in it, and again with that stretch at 0, and
 * compares the outputs. Every render builds its own processor, so state left by one bad value
 * cannot reach the next render. The cases pair a switch setting with mono or stereo; within each,
 * three bad values run at two lengths against one reference render per length.
 */
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

using testing_support::ProcessorHarness;

// A NaN or infinite input sample is read as 0: the output never holds a
// non-finite sample, and once the bad stretch has passed through the latency
// the output is what the same input with those samples at 0 gives.
namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double renderSeconds = 3.0;
    // Sample 48000, which leaves two of the three seconds for the chain to pass the stretch and
    // show whether it recovered.
    constexpr double badFromSeconds = 1.0;
    constexpr float tolerance = 1.0e-5f;

    using Channels = std::vector<std::vector<float>>;

    enum class Setting { defaults, everyModuleOn, masterOff, everyModuleOff, hostBypass };

    struct Case
    {
        Setting setting;
        int numChannels;
    };

    // Also forms the test names, where GoogleTest allows only letters, digits and underscores.
    std::string nameOf (Setting setting)
    {
        switch (setting)
        {
            case Setting::defaults: return "Defaults";
            case Setting::everyModuleOn: return "EveryModuleOn";
            case Setting::masterOff: return "MasterOff";
            case Setting::everyModuleOff: return "EveryModuleOff";
            case Setting::hostBypass: return "HostBypass";
        }
        return {};
    }

    // GoogleTest finds this by argument-dependent lookup, so it has to share Case's namespace;
    // without it a failure would show the raw bytes.
    void PrintTo (const Case& c, std::ostream* os)
    {
        *os << nameOf (c.setting) << (c.numChannels == 1 ? ", mono" : ", stereo");
    }

    Channels render (const Case& c, const Channels& input)
    {
        ProcessorHarness harness (c.numChannels, rate, blockSize);
        switch (c.setting)
        {
            case Setting::defaults: break;
            case Setting::everyModuleOn:
                for (auto* id : { "declickOn", "denoiseOn", "gateOn", "deessOn", "monoCheck" })
                    harness.setParameter (id, 1.0f);
                break;
            case Setting::masterOff: harness.setParameter ("masterActive", 0.0f); break;
            case Setting::everyModuleOff: harness.switchStagesOff(); break;
            case Setting::hostBypass: harness.hostBypass = true; break;
        }
        return harness.run (input, blockSize);
    }

    int latencyOf (int numChannels)
    {
        // Asks a processor with default settings, so the result holds for each setting only while
        // none of them changes the latency.
        return ProcessorHarness (numChannels, rate, blockSize).processor.getLatencySamples();
    }

    class NonFiniteInput : public testing::TestWithParam<Case> {};
}

TEST_P (NonFiniteInput, IsReadAsZero)
{
    const auto& c = GetParam();
    auto voice = testing_support::packagedRead (true, static_cast<size_t> (renderSeconds * rate));
    for (auto& x : voice)
        x *= 0.05f;
    const Channels clean (static_cast<size_t> (c.numChannels), voice);
    const int latency = latencyOf (c.numChannels);
    const auto badFrom = static_cast<size_t> (badFromSeconds * rate);

    struct Bad
    {
        const char* name;
        float value;
    };
    const Bad values[] = { { "NaN", std::numeric_limits<float>::quiet_NaN() },
                           { "+Inf", std::numeric_limits<float>::infinity() },
                           { "-Inf", -std::numeric_limits<float>::infinity() } };
    // One sample, and 2400 samples, which start inside a block (48000 is 93.75 blocks) and run
    // across several more.
    const size_t lengths[] = { 1, static_cast<size_t> (0.05 * rate) };

    // The bad samples go into the last channel only; the reference has them at 0.
    for (const size_t length : lengths)
    {
        // In mono the last channel is the only one; in stereo the first stays clean, yet both
        // outputs are checked.
        auto zeroed = clean;
        std::fill_n (zeroed.back().begin() + static_cast<std::ptrdiff_t> (badFrom), length, 0.0f);
        const auto expected = render (c, zeroed);

        for (const auto& bad : values)
        {
            SCOPED_TRACE (std::string (bad.name) + ", " + std::to_string (length) + " samples");
            auto input = clean;
            std::fill_n (input.back().begin() + static_cast<std::ptrdiff_t> (badFrom), length, bad.value);
            const auto output = render (c, input);

            int nonFinite = 0;
            float largestDifference = 0.0f;
            // For the long stretch 48000 + 2400 + latency: the first output sample after the
            // delayed stretch has ended.
            const size_t settledFrom = badFrom + length + static_cast<size_t> (latency);
            for (size_t channel = 0; channel < output.size(); ++channel)
                for (size_t i = 0; i < output[channel].size(); ++i)
                {
                    // Counted over the whole output, the bad stretch included. The count is also
                    // what catches a NaN later on: std::max keeps its first argument when the
                    // comparison with a NaN is false, so the difference would not show it.
                    nonFinite += std::isfinite (output[channel][i]) ? 0 : 1;
                    if (i >= settledFrom)
                        largestDifference = std::max (largestDifference, std::abs (output[channel][i] - expected[channel][i]));
                }
            EXPECT_EQ (nonFinite, 0);
            EXPECT_LE (largestDifference, tolerance);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (SettingsAndLayouts, NonFiniteInput,
                          testing::Values (Case { Setting::defaults, 1 }, Case { Setting::defaults, 2 },
                                           Case { Setting::everyModuleOn, 1 }, Case { Setting::everyModuleOn, 2 },
                                           Case { Setting::masterOff, 1 }, Case { Setting::masterOff, 2 },
                                           Case { Setting::everyModuleOff, 1 }, Case { Setting::everyModuleOff, 2 },
                                           Case { Setting::hostBypass, 1 }, Case { Setting::hostBypass, 2 }),
                          [] (const testing::TestParamInfo<Case>& param)
                          {
                              // Gives names such as Defaults_Mono; they have to differ within the
                              // suite.
                              return nameOf (param.param.setting) + (param.param.numChannels == 1 ? "_Mono" : "_Stereo");
                          });
