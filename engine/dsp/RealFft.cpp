#include "engine/dsp/RealFft.h"
#include "engine/dsp/DoubleQuad.h"
#include "engine/dsp/VectorClones.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double twoPi = 6.283185307179586;

    // One block of a butterfly stage: the halves a and b never overlap, which
    // the restrict qualifiers tell the compiler so that it can vectorise.
    TAMSIO_VECTOR_CLONES
    void butterflyBlock (double* __restrict aRe, double* __restrict aIm, double* __restrict bRe, double* __restrict bIm,
                         const double* __restrict wRe, const double* __restrict wIm, int span) noexcept
    {
        for (int j = 0; j < span; ++j)
        {
            const double tRe = bRe[j] * wRe[j] - bIm[j] * wIm[j];
            const double tIm = bRe[j] * wIm[j] + bIm[j] * wRe[j];
            bRe[j] = aRe[j] - tRe;
            bIm[j] = aIm[j] - tIm;
            aRe[j] += tRe;
            aIm[j] += tIm;
        }
    }

    // The butterflies of two successive stages at point j of one block of
    // the later one: stage "length" pairs a with b and c with d (twiddles w1),
    // stage "2 x length" pairs a with c (first half of w2) and b with d
    // (second half). Each of a, b, c and d is a quarter of the block.
    inline void butterflyPairAt (double* aRe, double* aIm, double* bRe, double* bIm,
                                 double* cRe, double* cIm, double* dRe, double* dIm,
                                 const double* w1Re, const double* w1Im,
                                 const double* w2Re, const double* w2Im, int quarter, int j) noexcept
    {
        const double tRe = bRe[j] * w1Re[j] - bIm[j] * w1Im[j];
        const double tIm = bRe[j] * w1Im[j] + bIm[j] * w1Re[j];
        const double b1Re = aRe[j] - tRe, b1Im = aIm[j] - tIm;
        const double a1Re = aRe[j] + tRe, a1Im = aIm[j] + tIm;

        const double uRe = dRe[j] * w1Re[j] - dIm[j] * w1Im[j];
        const double uIm = dRe[j] * w1Im[j] + dIm[j] * w1Re[j];
        const double d1Re = cRe[j] - uRe, d1Im = cIm[j] - uIm;
        const double c1Re = cRe[j] + uRe, c1Im = cIm[j] + uIm;

        const double vRe = c1Re * w2Re[j] - c1Im * w2Im[j];
        const double vIm = c1Re * w2Im[j] + c1Im * w2Re[j];
        cRe[j] = a1Re - vRe;
        cIm[j] = a1Im - vIm;
        aRe[j] = a1Re + vRe;
        aIm[j] = a1Im + vIm;

        const double xRe = d1Re * w2Re[j + quarter] - d1Im * w2Im[j + quarter];
        const double xIm = d1Re * w2Im[j + quarter] + d1Im * w2Re[j + quarter];
        dRe[j] = b1Re - xRe;
        dIm[j] = b1Im - xIm;
        bRe[j] = b1Re + xRe;
        bIm[j] = b1Im + xIm;
    }

    // One block of a butterfly pair: the quarters never overlap, which the
    // restrict qualifiers tell the compiler so that it can vectorise.
    TAMSIO_VECTOR_CLONES
    void butterflyPair (double* __restrict aRe, double* __restrict aIm, double* __restrict bRe, double* __restrict bIm,
                        double* __restrict cRe, double* __restrict cIm, double* __restrict dRe, double* __restrict dIm,
                        const double* __restrict w1Re, const double* __restrict w1Im,
                        const double* __restrict w2Re, const double* __restrict w2Im, int quarter) noexcept
    {
        for (int j = 0; j < quarter; ++j)
            butterflyPairAt (aRe, aIm, bRe, bIm, cRe, cIm, dRe, dIm, w1Re, w1Im, w2Re, w2Im, quarter, j);
    }

    // The stages of lengths 8 and 16 over all blocks of 16 points in one
    // call: their quarters of four points are one vector, too short to pay
    // for a call each.
    TAMSIO_VECTOR_CLONES
    void butterflyPairsOfEight (double* __restrict re, double* __restrict im,
                                const double* __restrict w1Re, const double* __restrict w1Im,
                                const double* __restrict w2Re, const double* __restrict w2Im, int numPoints) noexcept
    {
        constexpr int quarter = 4;
        for (int start = 0; start < numPoints; start += 4 * quarter)
        {
            double* const aRe = re + start;
            double* const aIm = im + start;
            for (int j = 0; j < quarter; ++j)
                butterflyPairAt (aRe, aIm, aRe + quarter, aIm + quarter, aRe + 2 * quarter, aIm + 2 * quarter,
                                 aRe + 3 * quarter, aIm + 3 * quarter, w1Re, w1Im, w2Re, w2Im, quarter, j);
        }
    }

    // Bin k of a real signal's spectrum from the packed bins k (a) and
    // half - k (b): the even samples' spectrum E plus the odd samples'
    // spectrum O turned by W = e^(-2 pi i k / size). Bin half - k is the
    // conjugate of E - W O.
    struct SplitBin
    {
        double evenRe, evenIm, turnedRe, turnedIm;
    };

    inline SplitBin splitBin (double aRe, double aIm, double bRe, double bIm, double c, double s) noexcept
    {
        const double evenRe = 0.5 * (aRe + bRe);
        const double evenIm = 0.5 * (aIm - bIm);
        const double oddRe = 0.5 * (aIm + bIm);
        const double oddIm = -0.5 * (aRe - bRe);
        return { evenRe, evenIm, c * oddRe - s * oddIm, c * oddIm + s * oddRe };
    }

    // Bins 1 .. count of the spectrum and their mirror images, from the packed
    // bins read upwards from low and downwards from high. The bins written
    // upwards and downwards never meet, which lets the compiler vectorise
    // with the downward runs reversed in registers.
    TAMSIO_VECTOR_CLONES
    void splitBins (const double* __restrict lowRe, const double* __restrict lowIm,
                    const double* __restrict highRe, const double* __restrict highIm,
                    const double* __restrict wRe, const double* __restrict wIm,
                    double* __restrict binLowRe, double* __restrict binLowIm,
                    double* __restrict binHighRe, double* __restrict binHighIm, int count) noexcept
    {
        for (int j = 0; j < count; ++j)
        {
            const SplitBin bin = splitBin (lowRe[j], lowIm[j], highRe[-j], highIm[-j], wRe[j], wIm[j]);
            binLowRe[j] = bin.evenRe + bin.turnedRe;
            binLowIm[j] = bin.evenIm + bin.turnedIm;
            binHighRe[-j] = bin.evenRe - bin.turnedRe;
            binHighIm[-j] = bin.turnedIm - bin.evenIm;
        }
    }

    // The inverse's packed spectrum at bin k from the bins k (a) and
    // half - k (b) of the real spectrum; see RealFft::inverse.
    struct PackedBin
    {
        double evenRe, evenIm, oddRe, oddIm;
    };

    inline PackedBin packBin (double aRe, double aIm, double bRe, double bIm, double c, double splitIm) noexcept
    {
        const double diffRe = aRe - bRe;
        const double diffIm = aIm + bIm;
        const double s = -splitIm;
        return { aRe + bRe, aIm - bIm, diffRe * c - diffIm * s, diffRe * s + diffIm * c };
    }

    TAMSIO_VECTOR_CLONES
    void packBins (const double* __restrict lowRe, const double* __restrict lowIm,
                   const double* __restrict highRe, const double* __restrict highIm,
                   const double* __restrict wRe, const double* __restrict wIm,
                   double* __restrict packedLowRe, double* __restrict packedLowIm,
                   double* __restrict packedHighRe, double* __restrict packedHighIm, int count) noexcept
    {
        for (int j = 0; j < count; ++j)
        {
            const PackedBin bin = packBin (lowRe[j], lowIm[j], highRe[-j], highIm[-j], wRe[j], wIm[j]);
            packedLowRe[j] = bin.evenIm + bin.oddRe;
            packedLowIm[j] = bin.evenRe - bin.oddIm;
            packedHighRe[-j] = bin.oddRe - bin.evenIm;
            packedHighIm[-j] = bin.evenRe + bin.oddIm;
        }
    }

    // Where the four points of a group of the first stages lie, in quarters
    // of the packed signal.
    constexpr int firstStageOffsets[4] = { 0, 2, 1, 3 };

    int numBits (int length) noexcept
    {
        int bits = 0;
        while ((1 << bits) < length)
            ++bits;
        return bits;
    }
}

RealFft::RealFft (int fftSize)
    : size (fftSize),
      half (fftSize / 2),
      groupStart (static_cast<size_t> (half / 4)),
      splitRe (static_cast<size_t> (half)),
      splitIm (static_cast<size_t> (half)),
      packedRe (static_cast<size_t> (half)),
      packedIm (static_cast<size_t> (half)),
      workRe (static_cast<size_t> (half)),
      workIm (static_cast<size_t> (half))
{
    jassert (juce::isPowerOfTwo (size) && size >= 8);

    const int bits = numBits (half);
    for (int n = 0; n < half / 4; ++n)
    {
        int reversed = 0;
        for (int bit = 0; bit < bits; ++bit)
            reversed |= ((n >> bit) & 1) << (bits - 1 - bit);
        groupStart[static_cast<size_t> (n)] = reversed;
    }

    for (int length = 8; length <= half; length <<= 1)
        for (int j = 0; j < length / 2; ++j)
        {
            twiddleRe.push_back (std::cos (twoPi * j / length));
            twiddleIm.push_back (-std::sin (twoPi * j / length));
        }

    for (int k = 0; k < half; ++k)
    {
        splitRe[static_cast<size_t> (k)] = std::cos (twoPi * k / size);
        splitIm[static_cast<size_t> (k)] = -std::sin (twoPi * k / size);
    }
}

TAMSIO_VECTOR_CLONES
void RealFft::forward (const double* samples, double* binRe, double* binIm) noexcept
{
    // Even samples are the real part, odd samples the imaginary part of the
    // packed signal.
    firstStages (samples);
    laterStages();

    binRe[0] = workRe[0] + workIm[0];
    binIm[0] = 0.0;
    binRe[half] = workRe[0] - workIm[0];
    binIm[half] = 0.0;

    const int quarter = half / 2;
    splitBins (workRe.data() + 1, workIm.data() + 1, workRe.data() + half - 1, workIm.data() + half - 1,
               splitRe.data() + 1, splitIm.data() + 1, binRe + 1, binIm + 1, binRe + half - 1, binIm + half - 1, quarter - 1);

    // The middle bin is its own mirror image.
    const auto middle = static_cast<size_t> (quarter);
    const SplitBin bin = splitBin (workRe[middle], workIm[middle], workRe[middle], workIm[middle], splitRe[middle], splitIm[middle]);
    binRe[middle] = bin.evenRe - bin.turnedRe;
    binIm[middle] = bin.turnedIm - bin.evenIm;
}

TAMSIO_VECTOR_CLONES
void RealFft::inverse (const double* binRe, const double* binIm, double* samples) noexcept
{
    // The packed spectrum Z = E + i O of the even (E) and odd (O) samples with
    // its real and imaginary parts exchanged: the forward transform of the
    // exchanged signal is the inverse transform, exchanged again. Bin half - k
    // of Z is conj (E) + i conj (O) of bin k. The factors of one half in E and
    // O are left to the final scaling.
    packedRe[0] = binRe[0] - binRe[half];
    packedIm[0] = binRe[0] + binRe[half];

    const int quarter = half / 2;
    packBins (binRe + 1, binIm + 1, binRe + half - 1, binIm + half - 1, splitRe.data() + 1, splitIm.data() + 1,
              packedRe.data() + 1, packedIm.data() + 1, packedRe.data() + half - 1, packedIm.data() + half - 1, quarter - 1);

    const auto middle = static_cast<size_t> (quarter);
    const PackedBin bin = packBin (binRe[middle], binIm[middle], binRe[middle], binIm[middle], splitRe[middle], splitIm[middle]);
    packedRe[middle] = bin.oddRe - bin.evenIm;
    packedIm[middle] = bin.evenRe + bin.oddIm;

    firstStages (packedRe.data(), packedIm.data());
    laterStages();

    const double scale = 1.0 / size;
    for (int n = 0; n < half; ++n)
    {
        samples[2 * n] = workIm[static_cast<size_t> (n)] * scale;
        samples[2 * n + 1] = workRe[static_cast<size_t> (n)] * scale;
    }
}

// Four groups of four points of the first stages, one group in each lane:
// stage 2 pairs x0 with x1 and x2 with x3, stage 4 pairs their sums and
// their differences, the last difference turned by -i. Lane l holds the
// group of point p[l].
inline void RealFft::firstGroups (const DoubleQuad* re, const DoubleQuad* im, const int* p) noexcept
{
    const DoubleQuad y0Re = re[0] + re[1], y1Re = re[0] - re[1], y2Re = re[2] + re[3], y3Re = re[2] - re[3];
    const DoubleQuad y0Im = im[0] + im[1], y1Im = im[0] - im[1], y2Im = im[2] + im[3], y3Im = im[2] - im[3];
    const DoubleQuad turnedRe = y3Im, turnedIm = -y3Re;

    const DoubleQuad z[2][4] = { { y0Re + y2Re, y1Re + turnedRe, y0Re - y2Re, y1Re - turnedRe },
                                 { y0Im + y2Im, y1Im + turnedIm, y0Im - y2Im, y1Im - turnedIm } };
    double* const work[2] = { workRe.data(), workIm.data() };

    // Transposed, so that each lane's group is stored as one run of four.
    for (int part = 0; part < 2; ++part)
    {
        const DoubleQuad evens01 = DoubleQuad::evens (z[part][0], z[part][1]), odds01 = DoubleQuad::odds (z[part][0], z[part][1]);
        const DoubleQuad evens23 = DoubleQuad::evens (z[part][2], z[part][3]), odds23 = DoubleQuad::odds (z[part][2], z[part][3]);
        DoubleQuad::lows (evens01, evens23).store (work[part] + groupStart[static_cast<size_t> (p[0])]);
        DoubleQuad::lows (odds01, odds23).store (work[part] + groupStart[static_cast<size_t> (p[1])]);
        DoubleQuad::highs (evens01, evens23).store (work[part] + groupStart[static_cast<size_t> (p[2])]);
        DoubleQuad::highs (odds01, odds23).store (work[part] + groupStart[static_cast<size_t> (p[3])]);
    }
}

// The same for one group at a time, for the short transforms whose first
// stages have fewer than four groups.
void RealFft::firstGroupsOneByOne (const double* re, const double* im, int stride) noexcept
{
    const int quarter = half / 4;
    for (int p = 0; p < quarter; ++p)
    {
        DoubleQuad xRe[4], xIm[4];
        for (int t = 0; t < 4; ++t)
        {
            const int from = stride * (p + firstStageOffsets[t] * quarter);
            xRe[t] = DoubleQuad::broadcast (re[from]);
            xIm[t] = DoubleQuad::broadcast (im[from]);
        }
        const int lanes[4] = { p, p, p, p };
        firstGroups (xRe, xIm, lanes);
    }
}

// The butterflies of lengths 2 and 4, which need no twiddle products, over
// the packed signal in its natural order: with the points in bit-reversed
// order, group g of four is the points p, p + half / 2, p + half / 4 and
// p + 3 half / 4, where p is g reversed. Four groups are worked on at a time,
// their real and imaginary parts separated on loading.
TAMSIO_VECTOR_CLONES
void RealFft::firstStages (const double* packed) noexcept
{
    const int quarter = half / 4;
    if (quarter < 4)
        return firstGroupsOneByOne (packed, packed + 1, 2);

    DoubleQuad re[4], im[4];
    for (int p = 0; p < quarter; p += 4)
    {
        for (int t = 0; t < 4; ++t)
        {
            const double* const from = packed + 2 * (p + firstStageOffsets[t] * quarter);
            const DoubleQuad first = DoubleQuad::load (from), second = DoubleQuad::load (from + 4);
            re[t] = DoubleQuad::evens (first, second);
            im[t] = DoubleQuad::odds (first, second);
        }
        const int lanes[4] = { p, p + 2, p + 1, p + 3 };
        firstGroups (re, im, lanes);
    }
}

// The same from real and imaginary parts in separate arrays.
TAMSIO_VECTOR_CLONES
void RealFft::firstStages (const double* sourceRe, const double* sourceIm) noexcept
{
    const int quarter = half / 4;
    if (quarter < 4)
        return firstGroupsOneByOne (sourceRe, sourceIm, 1);

    DoubleQuad re[4], im[4];
    for (int p = 0; p < quarter; p += 4)
    {
        for (int t = 0; t < 4; ++t)
        {
            const int from = p + firstStageOffsets[t] * quarter;
            re[t] = DoubleQuad::load (sourceRe + from);
            im[t] = DoubleQuad::load (sourceIm + from);
        }
        const int lanes[4] = { p, p + 1, p + 2, p + 3 };
        firstGroups (re, im, lanes);
    }
}

// The stages from length 8 on, two at a time, so that each pass over the work
// arrays does the butterflies of two stages.
TAMSIO_VECTOR_CLONES
void RealFft::laterStages() noexcept
{
    double* re = workRe.data();
    double* im = workIm.data();
    const double* wRe = twiddleRe.data();
    const double* wIm = twiddleIm.data();
    int length = 8;

    if (2 * length <= half)
    {
        butterflyPairsOfEight (re, im, wRe, wIm, wRe + length / 2, wIm + length / 2, half);
        wRe += length / 2 + length;
        wIm += length / 2 + length;
        length *= 4;
    }

    for (; 2 * length <= half; length *= 4)
    {
        const int quarter = length / 2;
        for (int start = 0; start < half; start += 2 * length)
        {
            double* const aRe = re + start;
            double* const aIm = im + start;
            butterflyPair (aRe, aIm, aRe + quarter, aIm + quarter, aRe + length, aIm + length,
                           aRe + length + quarter, aIm + length + quarter,
                           wRe, wIm, wRe + quarter, wIm + quarter, quarter);
        }
        wRe += quarter + length;
        wIm += quarter + length;
    }

    if (length <= half)
    {
        const int span = length / 2;
        for (int start = 0; start < half; start += length)
            butterflyBlock (re + start, im + start, re + start + span, im + start + span, wRe, wIm, span);
    }
}
