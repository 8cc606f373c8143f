#pragma once

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define TAMSIO_FLOAT_QUAD_SSE 1
#else
 #define TAMSIO_FLOAT_QUAD_SSE 0
 #include <utility>
#endif

// Four floats worked on side by side, for the short runs of a small FFT that
// the compiler does not vectorise well by itself. On x86-64 it is one SSE
// register (part of the baseline instruction set), elsewhere four plain
// floats; either way each lane computes exactly what the same scalar
// expression computes, with the same rounding.
class FloatQuad
{
public:
    FloatQuad() noexcept = default;

#if TAMSIO_FLOAT_QUAD_SSE
    static FloatQuad load (const float* from) noexcept { return FloatQuad (_mm_loadu_ps (from)); }
    static FloatQuad broadcast (float value) noexcept { return FloatQuad (_mm_set1_ps (value)); }

    void store (float* to) const noexcept { _mm_storeu_ps (to, lanes); }

    // Rows become columns: lane l of quad q changes place with lane q of quad l.
    static void transpose (FloatQuad& q0, FloatQuad& q1, FloatQuad& q2, FloatQuad& q3) noexcept
    {
        _MM_TRANSPOSE4_PS (q0.lanes, q1.lanes, q2.lanes, q3.lanes);
    }

    friend FloatQuad operator+ (FloatQuad x, FloatQuad y) noexcept { return FloatQuad (_mm_add_ps (x.lanes, y.lanes)); }
    friend FloatQuad operator- (FloatQuad x, FloatQuad y) noexcept { return FloatQuad (_mm_sub_ps (x.lanes, y.lanes)); }
    friend FloatQuad operator* (FloatQuad x, FloatQuad y) noexcept { return FloatQuad (_mm_mul_ps (x.lanes, y.lanes)); }
#else
    static FloatQuad load (const float* from) noexcept { return { from[0], from[1], from[2], from[3] }; }
    static FloatQuad broadcast (float value) noexcept { return { value, value, value, value }; }

    void store (float* to) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            to[i] = v[i];
    }

    static void transpose (FloatQuad& q0, FloatQuad& q1, FloatQuad& q2, FloatQuad& q3) noexcept
    {
        FloatQuad* rows[] = { &q0, &q1, &q2, &q3 };
        for (int r = 0; r < 4; ++r)
            for (int c = r + 1; c < 4; ++c)
                std::swap (rows[r]->v[c], rows[c]->v[r]);
    }

    friend FloatQuad operator+ (FloatQuad x, FloatQuad y) noexcept { return { x.v[0] + y.v[0], x.v[1] + y.v[1], x.v[2] + y.v[2], x.v[3] + y.v[3] }; }
    friend FloatQuad operator- (FloatQuad x, FloatQuad y) noexcept { return { x.v[0] - y.v[0], x.v[1] - y.v[1], x.v[2] - y.v[2], x.v[3] - y.v[3] }; }
    friend FloatQuad operator* (FloatQuad x, FloatQuad y) noexcept { return { x.v[0] * y.v[0], x.v[1] * y.v[1], x.v[2] * y.v[2], x.v[3] * y.v[3] }; }
#endif

    FloatQuad& operator+= (FloatQuad x) noexcept { return *this = *this + x; }

private:
#if TAMSIO_FLOAT_QUAD_SSE
    explicit FloatQuad (__m128 values) noexcept : lanes (values) {}
    __m128 lanes;
#else
    FloatQuad (float a, float b, float c, float d) noexcept : v { a, b, c, d } {}
    float v[4];
#endif
};
