#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// static_cast<float> (std::pow (10.0, exponent)) without the library call in
// almost every case, for gains that move sample by sample. 10^exponent is
// taken to about 3e-14 as 2^k times a polynomial; rounded to float that is
// the library's float unless it lies near halfway between two floats, and
// there (about once in 65000) the library's pow decides. So the result is
// always the same float.
class PowerOfTen
{
public:
    static float asFloat (double exponent) noexcept
    {
        // Closer to 1 than half a float step either side: a gain settling at 0 dB.
        if (std::abs (exponent) < roundsToOne)
            return 1.0f;
        const Estimate e = estimate (exponent);
        return e.certain ? e.value : library (exponent);
    }

    // out[i] = asFloat (scale * x[i]) for a run, several side by side where
    // the processor allows.
    static void asFloats (const float* x, double scale, int n, float* out) noexcept;

private:
    static constexpr double roundsToOne = 1.0e-8;
    // Beyond this the scale 2^k would leave the float range.
    static constexpr double largestExponent = 30.0;

    struct Estimate
    {
        float value;
        bool certain;
    };

    static float library (double exponent) noexcept { return static_cast<float> (std::pow (10.0, exponent)); }

    // The same operations for every exponent, without branches, so that a
    // loop over a run can take several at once.
    static Estimate estimate (double exponent) noexcept
    {
        constexpr double log2Of10 = 3.321928094887362347870319429489390175864831393;
        constexpr double ln2 = 0.693147180559945309417232121458176568075500134;
        // Adding 1.5 x 2^52 rounds to an integer, which then fills the lowest
        // bits of the sum.
        constexpr double roundingShift = 6755399441055744.0;

        const bool inRange = std::abs (exponent) < largestExponent;
        const double t = exponent * log2Of10;
        const double shifted = t + roundingShift; // k in its lowest bits
        const double k = shifted - roundingShift;
        const double f = (t - k) * ln2; // |f| <= ln 2 / 2

        // e^f by its Taylor series to f^11: the rest is under 1e-14 of it.
        const double e = 1.0 + f * (1.0 + f * (1.0 / 2 + f * (1.0 / 6 + f * (1.0 / 24 + f * (1.0 / 120 + f * (1.0 / 720
                       + f * (1.0 / 5040 + f * (1.0 / 40320 + f * (1.0 / 362880 + f * (1.0 / 3628800 + f * (1.0 / 39916800)))))))))));

        std::uint64_t kBits;
        std::memcpy (&kBits, &shifted, sizeof kBits);
        const std::uint64_t scaleBits = (kBits + 1023) << 52;
        double scale;
        std::memcpy (&scale, &scaleBits, sizeof scale);
        const double p = e * scale;

        // The 29 bits a float drops decide its rounding; within 2^12 of their
        // halfway point (2^-41 of p, far more than the error of p) the
        // rounding is not certain.
        std::uint64_t bits;
        std::memcpy (&bits, &p, sizeof bits);
        const auto fromHalfway = static_cast<std::int64_t> (bits & ((std::uint64_t { 1 } << 29) - 1)) - (std::int64_t { 1 } << 28);
        const bool nearHalfway = (fromHalfway > -(1 << 12)) & (fromHalfway < (1 << 12));
        return { static_cast<float> (p), inRange && ! nearHalfway };
    }
};
