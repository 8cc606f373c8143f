/*
 * Checks the fast power of ten for exact equality with std::pow rounded to float. Inputs are
 * gathered first, converted in runs, then compared one by one, with the scalar call checked in the
 * same loop. One test sweeps gains scaled by 0.05; the other draws random exponents, then tries
 * edge values and NaN.
 */
#include "engine/dsp/PowerOfTen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
    float libraryPowerOfTen (double exponent) { return static_cast<float> (std::pow (10.0, exponent)); }
}

// Gains in dB as the gate converts them: every 257th float from -100 dB up
// to 0 dB, so every binade and many halfway cases are met, one at a time and
// in runs of every length up to one longer than the run a vector takes.
TEST (PowerOfTen, GivesTheLibrarysFloatForEveryGainInDecibels)
{
    std::vector<float> gainsDb;
    // With the sign bit set, counting the bits down moves the value towards zero: 0xc2c80000 is
    // -100 and 0x80000000 is minus zero. The last step is cut to land on minus zero, which ends
    // the loop unstored.
    for (std::uint32_t bits = 0xc2c80000u; bits > 0x80000000u; bits -= std::min (bits - 0x80000000u, 257u))
    {
        float gainDb;
        std::memcpy (&gainDb, &bits, sizeof gainDb);
        gainsDb.push_back (gainDb);
    }
    ASSERT_GT (gainsDb.size(), 4000000u);

    std::vector<float> gains (gainsDb.size());
    // Lengths go from 1 to 9 and back to 1, since 9 % 9 + 1 is 1. The start advances by the old
    // length first, so the runs leave no gap.
    for (size_t start = 0, length = 1; start < gainsDb.size(); start += length, length = length % 9 + 1)
    {
        const auto n = std::min (length, gainsDb.size() - start);
        PowerOfTen::asFloats (gainsDb.data() + start, 0.05, static_cast<int> (n), gains.data() + start);
    }
    for (size_t i = 0; i < gainsDb.size(); ++i)
    {
        const double exponent = 0.05 * gainsDb[i];
        ASSERT_EQ (PowerOfTen::asFloat (exponent), libraryPowerOfTen (exponent)) << gainsDb[i] << " dB";
        ASSERT_EQ (gains[i], libraryPowerOfTen (exponent)) << gainsDb[i] << " dB in a run";
    }
}

TEST (PowerOfTen, GivesTheLibrarysFloatAcrossTheFloatRangeAndBeyond)
{
    std::mt19937_64 generator (5);
    std::uniform_real_distribution<float> exponents (-37.0f, 38.0f);
    std::vector<float> x (2000000);
    for (auto& e : x)
        e = exponents (generator);
    std::vector<float> out (x.size());
    PowerOfTen::asFloats (x.data(), 1.0, static_cast<int> (x.size()), out.data());
    for (size_t i = 0; i < x.size(); ++i)
    {
        ASSERT_EQ (PowerOfTen::asFloat (x[i]), libraryPowerOfTen (x[i])) << x[i];
        ASSERT_EQ (out[i], libraryPowerOfTen (x[i])) << x[i] << " in a run";
    }

    struct Case { double exponent; const char* why; };
    for (const auto& c : { Case { 0.0, "one" }, Case { -0.0, "one from minus zero" }, Case { 1.0, "ten" }, Case { -5.0, "a gain of -100 dB" },
                           Case { 29.999, "the edge of the polynomial" }, Case { 30.0, "past it, the library" }, Case { -46.0, "under the smallest float" },
                           Case { 39.0, "over the largest float" } })
    {
        EXPECT_EQ (PowerOfTen::asFloat (c.exponent), libraryPowerOfTen (c.exponent)) << c.why;
        // Runs take floats, so the expected value comes from the stored float: 29.999 has no exact
        // one. The ninth copy lies past a vector's run of eight.
        const std::vector<float> run (9, static_cast<float> (c.exponent));
        std::vector<float> gains (run.size());
        PowerOfTen::asFloats (run.data(), 1.0, static_cast<int> (run.size()), gains.data());
        EXPECT_EQ (gains.back(), libraryPowerOfTen (run.back())) << c.why << " in a run";
    }

    const std::vector<float> unusable (9, std::numeric_limits<float>::quiet_NaN());
    std::vector<float> gains (unusable.size());
    PowerOfTen::asFloats (unusable.data(), 1.0, static_cast<int> (unusable.size()), gains.data());
    // NaN compares unequal to itself, so an equality check could not pass here.
    EXPECT_TRUE (std::isnan (PowerOfTen::asFloat (std::nan (""))));
    EXPECT_TRUE (std::isnan (gains.back()));
}
