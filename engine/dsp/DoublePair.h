#pragma once

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define TAMSIO_DOUBLE_PAIR_SSE2 1
#else
 #define TAMSIO_DOUBLE_PAIR_SSE2 0
#endif

// Two doubles worked on side by side, typically channels 0 and 1 of a stereo
// signal. On x86-64 it is one SSE2 register (part of the baseline instruction
// set), elsewhere two plain doubles; either way each lane computes exactly
// what the same scalar expression computes, with the same rounding.
class DoublePair
{
public:
    DoublePair() noexcept = default;

    static DoublePair of (double first, double second) noexcept
    {
#if TAMSIO_DOUBLE_PAIR_SSE2
        return DoublePair (_mm_set_pd (second, first));
#else
        return DoublePair (first, second);
#endif
    }

    static DoublePair broadcast (double value) noexcept { return of (value, value); }
    static DoublePair fromFloats (float first, float second) noexcept { return of (first, second); }

    double first() const noexcept
    {
#if TAMSIO_DOUBLE_PAIR_SSE2
        return _mm_cvtsd_f64 (lanes);
#else
        return a;
#endif
    }

    double second() const noexcept
    {
#if TAMSIO_DOUBLE_PAIR_SSE2
        return _mm_cvtsd_f64 (_mm_unpackhi_pd (lanes, lanes));
#else
        return b;
#endif
    }

    // Each lane rounded to single precision, as the value of a float.
    DoublePair roundedToFloat() const noexcept
    {
#if TAMSIO_DOUBLE_PAIR_SSE2
        return DoublePair (_mm_cvtps_pd (_mm_cvtpd_ps (lanes)));
#else
        return DoublePair (static_cast<float> (a), static_cast<float> (b));
#endif
    }

    void toFloats (float& firstOut, float& secondOut) const noexcept
    {
#if TAMSIO_DOUBLE_PAIR_SSE2
        const __m128 rounded = _mm_cvtpd_ps (lanes);
        firstOut = _mm_cvtss_f32 (rounded);
        secondOut = _mm_cvtss_f32 (_mm_shuffle_ps (rounded, rounded, 1));
#else
        firstOut = static_cast<float> (a);
        secondOut = static_cast<float> (b);
#endif
    }

#if TAMSIO_DOUBLE_PAIR_SSE2
    friend DoublePair operator+ (DoublePair x, DoublePair y) noexcept { return DoublePair (_mm_add_pd (x.lanes, y.lanes)); }
    friend DoublePair operator- (DoublePair x, DoublePair y) noexcept { return DoublePair (_mm_sub_pd (x.lanes, y.lanes)); }
    friend DoublePair operator* (DoublePair x, DoublePair y) noexcept { return DoublePair (_mm_mul_pd (x.lanes, y.lanes)); }
#else
    friend DoublePair operator+ (DoublePair x, DoublePair y) noexcept { return DoublePair (x.a + y.a, x.b + y.b); }
    friend DoublePair operator- (DoublePair x, DoublePair y) noexcept { return DoublePair (x.a - y.a, x.b - y.b); }
    friend DoublePair operator* (DoublePair x, DoublePair y) noexcept { return DoublePair (x.a * y.a, x.b * y.b); }
#endif

private:
#if TAMSIO_DOUBLE_PAIR_SSE2
    explicit DoublePair (__m128d value) noexcept : lanes (value) {}
    __m128d lanes = _mm_setzero_pd();
#else
    DoublePair (double first, double second) noexcept : a (first), b (second) {}
    double a = 0.0, b = 0.0;
#endif
};
