#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

// static_cast<float> (std::pow (10.0, exponent)) without the library call in
// almost every case, for gains that move sample by sample. 10^exponent is
// taken to about 3e-14 as 2^k times a polynomial; rounded to float that is
// the library's float unless it lies near halfway between two floats, and
// there (about once in 65000) the library's pow decides. So the result is
// always the same float.
inline float powerOfTenAsFloat (double exponent) noexcept
{
    constexpr double log2Of10 = 3.321928094887362347870319429489390175864831393;
    constexpr double ln2 = 0.693147180559945309417232121458176568075500134;
    // Beyond this the scale 2^k would leave the float range.
    constexpr double largestExponent = 30.0;
    if (! (std::abs (exponent) < largestExponent))
        return static_cast<float> (std::pow (10.0, exponent));

    // Closer to 1 than half a float step either side: a gain settling at 0 dB.
    constexpr double roundsToOne = 1.0e-8;
    if (std::abs (exponent) < roundsToOne)
        return 1.0f;

    const double t = exponent * log2Of10;
    const int k = static_cast<int> (t < 0.0 ? t - 0.5 : t + 0.5);
    const double f = (t - k) * ln2; // |f| <= ln 2 / 2

    // e^f by its Taylor series to f^11: the rest is under 1e-14 of it.
    double e = 1.0 / 39916800.0;
    for (const double c : { 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0,
                            1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0 })
        e = e * f + c;

    const std::uint64_t scaleBits = static_cast<std::uint64_t> (k + 1023) << 52;
    double scale;
    std::memcpy (&scale, &scaleBits, sizeof scale);
    const double p = e * scale;

    // The 29 bits a float drops decide its rounding; within 2^12 of their
    // halfway point (2^-41 of p, far more than the error of p) the rounding
    // is not certain.
    std::uint64_t bits;
    std::memcpy (&bits, &p, sizeof bits);
    const auto fromHalfway = static_cast<std::int64_t> (bits & ((std::uint64_t { 1 } << 29) - 1)) - (std::int64_t { 1 } << 28);
    if (fromHalfway > -(1 << 12) && fromHalfway < (1 << 12))
        return static_cast<float> (std::pow (10.0, exponent));
    return static_cast<float> (p);
}
