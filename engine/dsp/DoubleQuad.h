#pragma once

#include <cstring>

// Four doubles worked on side by side, for the FFT's reordering stages. With
// GCC and Clang it is a vector type that the compiler lowers to what the
// function being compiled targets (two SSE2 registers on the x86-64 baseline,
// one register in an AVX2 clone), elsewhere four plain doubles; either way
// each lane computes exactly what the same scalar expression computes, with
// the same rounding. It is meant to stay in registers inside one function,
// never to cross an interface by value.
class DoubleQuad
{
public:
    DoubleQuad() noexcept = default;

    static DoubleQuad broadcast (double value) noexcept { return DoubleQuad (Lanes { value, value, value, value }); }

    // Four adjacent doubles in memory, any alignment.
    static DoubleQuad load (const double* from) noexcept
    {
        DoubleQuad quad;
        std::memcpy (&quad.lanes, from, sizeof (Lanes));
        return quad;
    }

    void store (double* to) const noexcept { std::memcpy (to, &lanes, sizeof (Lanes)); }

    // (x0, y0, x2, y2) and (x1, y1, x3, y3): lanes 0 and 2, and lanes 1 and 3,
    // of x and y interleaved.
    static DoubleQuad evens (const DoubleQuad& x, const DoubleQuad& y) noexcept { return pick<0, 4, 2, 6> (x, y); }
    static DoubleQuad odds (const DoubleQuad& x, const DoubleQuad& y) noexcept { return pick<1, 5, 3, 7> (x, y); }

    // (x0, x1, y0, y1) and (x2, x3, y2, y3): the low halves and the high halves.
    static DoubleQuad lows (const DoubleQuad& x, const DoubleQuad& y) noexcept { return pick<0, 1, 4, 5> (x, y); }
    static DoubleQuad highs (const DoubleQuad& x, const DoubleQuad& y) noexcept { return pick<2, 3, 6, 7> (x, y); }

    friend DoubleQuad operator+ (const DoubleQuad& x, const DoubleQuad& y) noexcept { return DoubleQuad (x.lanes + y.lanes); }
    friend DoubleQuad operator- (const DoubleQuad& x, const DoubleQuad& y) noexcept { return DoubleQuad (x.lanes - y.lanes); }
    friend DoubleQuad operator- (const DoubleQuad& x) noexcept { return DoubleQuad (-x.lanes); }

private:
#if defined(__GNUC__) || defined(__clang__)
    typedef double Lanes __attribute__ ((vector_size (32)));

    // Lanes 0 .. 3 are x's, 4 .. 7 are y's.
    template <int l0, int l1, int l2, int l3>
    static DoubleQuad pick (const DoubleQuad& x, const DoubleQuad& y) noexcept
    {
        return DoubleQuad (__builtin_shufflevector (x.lanes, y.lanes, l0, l1, l2, l3));
    }
#else
    struct Lanes
    {
        double lane[4];

        friend Lanes operator+ (const Lanes& x, const Lanes& y) noexcept { return { x.lane[0] + y.lane[0], x.lane[1] + y.lane[1], x.lane[2] + y.lane[2], x.lane[3] + y.lane[3] }; }
        friend Lanes operator- (const Lanes& x, const Lanes& y) noexcept { return { x.lane[0] - y.lane[0], x.lane[1] - y.lane[1], x.lane[2] - y.lane[2], x.lane[3] - y.lane[3] }; }
        friend Lanes operator- (const Lanes& x) noexcept { return { -x.lane[0], -x.lane[1], -x.lane[2], -x.lane[3] }; }
    };

    template <int l0, int l1, int l2, int l3>
    static DoubleQuad pick (const DoubleQuad& x, const DoubleQuad& y) noexcept
    {
        const auto from = [&x, &y] (int l) { return l < 4 ? x.lanes.lane[l] : y.lanes.lane[l - 4]; };
        return DoubleQuad (Lanes { from (l0), from (l1), from (l2), from (l3) });
    }
#endif

    explicit DoubleQuad (const Lanes& value) noexcept : lanes (value) {}

    Lanes lanes {};
};
