#include "engine/dsp/RealFft.h"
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

    // The butterflies of two successive stages over one block of the later
    // one: stage "length" pairs a with b and c with d (twiddles w1), stage
    // "2 x length" pairs a with c (first half of w2) and b with d (second half).
    TAMSIO_VECTOR_CLONES
    void butterflyPair (double* __restrict aRe, double* __restrict aIm, double* __restrict bRe, double* __restrict bIm,
                        double* __restrict cRe, double* __restrict cIm, double* __restrict dRe, double* __restrict dIm,
                        const double* __restrict w1Re, const double* __restrict w1Im,
                        const double* __restrict w2Re, const double* __restrict w2Im, int quarter) noexcept
    {
        for (int j = 0; j < quarter; ++j)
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
    }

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
      bitReverse (static_cast<size_t> (half)),
      splitRe (static_cast<size_t> (half)),
      splitIm (static_cast<size_t> (half)),
      packedRe (static_cast<size_t> (half)),
      packedIm (static_cast<size_t> (half)),
      workRe (static_cast<size_t> (half)),
      workIm (static_cast<size_t> (half))
{
    jassert (juce::isPowerOfTwo (size) && size >= 8);

    const int bits = numBits (half);
    for (int n = 0; n < half; ++n)
    {
        int reversed = 0;
        for (int bit = 0; bit < bits; ++bit)
            reversed |= ((n >> bit) & 1) << (bits - 1 - bit);
        bitReverse[static_cast<size_t> (n)] = reversed;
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
    firstStages (samples, samples + 1, 2);
    laterStages();

    // Bin k is the even samples' spectrum E plus the odd samples' spectrum O
    // turned by W = e^(-2 pi i k / size); both come from the packed bins k and
    // half - k, and bin half - k is the conjugate of E - W O.
    binRe[0] = workRe[0] + workIm[0];
    binIm[0] = 0.0;
    binRe[half] = workRe[0] - workIm[0];
    binIm[half] = 0.0;

    for (int k = 1; k <= half / 2; ++k)
    {
        const auto a = static_cast<size_t> (k), b = static_cast<size_t> (half - k);
        const double evenRe = 0.5 * (workRe[a] + workRe[b]);
        const double evenIm = 0.5 * (workIm[a] - workIm[b]);
        const double oddRe = 0.5 * (workIm[a] + workIm[b]);
        const double oddIm = -0.5 * (workRe[a] - workRe[b]);
        const double c = splitRe[a], s = splitIm[a];
        const double turnedRe = c * oddRe - s * oddIm;
        const double turnedIm = c * oddIm + s * oddRe;
        binRe[a] = evenRe + turnedRe;
        binIm[a] = evenIm + turnedIm;
        binRe[b] = evenRe - turnedRe;
        binIm[b] = turnedIm - evenIm;
    }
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

    for (int k = 1; k <= half / 2; ++k)
    {
        const auto a = static_cast<size_t> (k), b = static_cast<size_t> (half - k);
        const double evenRe = binRe[a] + binRe[b];
        const double evenIm = binIm[a] - binIm[b];
        const double diffRe = binRe[a] - binRe[b];
        const double diffIm = binIm[a] + binIm[b];
        const double c = splitRe[a], s = -splitIm[a];
        const double oddRe = diffRe * c - diffIm * s;
        const double oddIm = diffRe * s + diffIm * c;
        packedRe[a] = evenIm + oddRe;
        packedIm[a] = evenRe - oddIm;
        packedRe[b] = oddRe - evenIm;
        packedIm[b] = evenRe + oddIm;
    }

    firstStages (packedRe.data(), packedIm.data(), 1);
    laterStages();

    const double scale = 1.0 / size;
    for (int n = 0; n < half; ++n)
    {
        samples[2 * n] = workIm[static_cast<size_t> (n)] * scale;
        samples[2 * n + 1] = workRe[static_cast<size_t> (n)] * scale;
    }
}

// Reads the packed signal in bit-reversed order into the work arrays and runs
// the butterflies of lengths 2 and 4, which need no twiddle products, on each
// group of four points on the way.
TAMSIO_VECTOR_CLONES
void RealFft::firstStages (const double* sourceRe, const double* sourceIm, int stride) noexcept
{
    for (int group = 0; group < half; group += 4)
    {
        double re[4], im[4];
        for (int t = 0; t < 4; ++t)
        {
            const int from = stride * bitReverse[static_cast<size_t> (group + t)];
            re[t] = sourceRe[from];
            im[t] = sourceIm[from];
        }

        for (int t = 0; t < 4; t += 2)
        {
            const double tRe = re[t + 1], tIm = im[t + 1];
            re[t + 1] = re[t] - tRe;
            im[t + 1] = im[t] - tIm;
            re[t] += tRe;
            im[t] += tIm;
        }

        const double tRe0 = re[2], tIm0 = im[2];
        re[2] = re[0] - tRe0;
        im[2] = im[0] - tIm0;
        re[0] += tRe0;
        im[0] += tIm0;

        // Turned by -i.
        const double tRe1 = im[3], tIm1 = -re[3];
        re[3] = re[1] - tRe1;
        im[3] = im[1] - tIm1;
        re[1] += tRe1;
        im[1] += tIm1;

        std::copy (re, re + 4, workRe.begin() + group);
        std::copy (im, im + 4, workIm.begin() + group);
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
