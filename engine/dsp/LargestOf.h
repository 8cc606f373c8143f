#pragma once

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define TAMSIO_LARGEST_OF_SSE2 1
#else
 #define TAMSIO_LARGEST_OF_SSE2 0
#endif

#include <algorithm>
#include <cmath>

// The largest of a run of floats, four lanes side by side on x86-64. Each lane
// keeps what std::max (largest, value) keeps, a NaN value included (it is
// passed over), so the result is the one of taking the values one after the
// other.
namespace LargestOf
{
    namespace detail
    {
        template <bool magnitude>
        float run (const float* x, int n, float start) noexcept
        {
            int i = 0;
            float largest = start;
#if TAMSIO_LARGEST_OF_SSE2
            if (n >= 4)
            {
                // Clearing the sign bit is std::abs.
                const __m128 signMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
                __m128 lanes = _mm_set1_ps (start);
                for (; i + 4 <= n; i += 4)
                {
                    __m128 v = _mm_loadu_ps (x + i);
                    if (magnitude)
                        v = _mm_and_ps (v, signMask);
                    // v > lanes ? v : lanes, which is std::max (lanes, v).
                    lanes = _mm_max_ps (v, lanes);
                }
                alignas (16) float lane[4];
                _mm_store_ps (lane, lanes);
                largest = std::max ({ lane[0], lane[1], lane[2], lane[3] });
            }
#endif
            for (; i < n; ++i)
                largest = std::max (largest, magnitude ? std::abs (x[i]) : x[i]);
            return largest;
        }
    }

    // The largest of start and x[0 .. n - 1].
    inline float value (const float* x, int n, float start) noexcept { return detail::run<false> (x, n, start); }

    // The largest magnitude of x[0 .. n - 1], 0 for none.
    inline float magnitude (const float* x, int n) noexcept { return detail::run<true> (x, n, 0.0f); }
}
