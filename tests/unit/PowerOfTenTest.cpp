#include "engine/dsp/PowerOfTen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace
{
    float libraryPowerOfTen (double exponent) { return static_cast<float> (std::pow (10.0, exponent)); }
}

// Gains in dB as the gate converts them: every 257th float from -100 dB up
// to 0 dB, so every binade and many halfway cases are met.
TEST (PowerOfTen, GivesTheLibrarysFloatForEveryGainInDecibels)
{
    int compared = 0;
    for (std::uint32_t bits = 0xc2c80000u; bits > 0x80000000u; bits -= std::min (bits - 0x80000000u, 257u), ++compared)
    {
        float gainDb;
        std::memcpy (&gainDb, &bits, sizeof gainDb);
        const double exponent = 0.05 * gainDb;
        ASSERT_EQ (powerOfTenAsFloat (exponent), libraryPowerOfTen (exponent)) << gainDb << " dB";
    }
    EXPECT_GT (compared, 4000000);
}

TEST (PowerOfTen, GivesTheLibrarysFloatAcrossTheFloatRangeAndBeyond)
{
    std::mt19937_64 generator (5);
    std::uniform_real_distribution<double> exponents (-37.0, 38.0);
    for (int i = 0; i < 2000000; ++i)
    {
        const double exponent = exponents (generator);
        ASSERT_EQ (powerOfTenAsFloat (exponent), libraryPowerOfTen (exponent)) << exponent;
    }

    struct Case { double exponent; const char* why; };
    for (const auto& c : { Case { 0.0, "one" }, Case { -0.0, "one from minus zero" }, Case { 1.0, "ten" }, Case { -5.0, "a gain of -100 dB" },
                           Case { 29.999, "the edge of the polynomial" }, Case { 30.0, "past it, the library" }, Case { -46.0, "under the smallest float" },
                           Case { 39.0, "over the largest float" } })
        EXPECT_EQ (powerOfTenAsFloat (c.exponent), libraryPowerOfTen (c.exponent)) << c.why;
    EXPECT_TRUE (std::isnan (powerOfTenAsFloat (std::nan (""))));
}
