#include "tests/support/SameOutput.h"

#include <gtest/gtest.h>

#include <limits>

using testing_support::Channels;
using testing_support::largestDifference;

// The comparison every same-output test relies on: a faster form that yields
// NaN or infinity where the earlier one gives a number must not pass.
TEST (SameOutput, LargestDifferenceCountsANumberAgainstANonNumberAsInfinitelyFar)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case { float a, b, expected; const char* why; };
    const Case cases[] = {
        { 0.5f, 0.25f, 0.25f, "plain numbers" },
        { nan, 0.0f, inf, "NaN against a number" },
        { 0.0f, nan, inf, "a number against NaN" },
        { inf, 1.0f, inf, "infinity against a number" },
        { nan, nan, 0.0f, "NaN on both sides" },
        { inf, inf, 0.0f, "the same infinity on both sides" },
        { -inf, inf, inf, "opposite infinities" },
    };

    for (const auto& c : cases)
    {
        const Channels a { { 0.0f, c.a } }, b { { 0.0f, c.b } };
        EXPECT_EQ (largestDifference (a, b), c.expected) << c.why;
    }
}
