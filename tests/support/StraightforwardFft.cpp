/*
 * Transforms a complex signal in place, held as separate real and imaginary arrays. It first
 * reorders the input, then merges transforms of length 1 into 2, 4 and so on up to the full size.
 * Both arrays must have the same length, a power of two; lengths 0 and 1 pass through unchanged.
 */
#include "tests/support/StraightforwardFft.h"

#include <cmath>
#include <utility>

namespace testing_support
{
    void straightforwardFft (std::vector<double>& re, std::vector<double>& im, bool inverse)
    {
        const int size = static_cast<int> (re.size());
        int bits = 0;
        while ((1 << bits) < size)
            ++bits;

        for (int k = 0; k < size; ++k)
        {
            int partner = 0;
            for (int bit = 0; bit < bits; ++bit)
                partner |= ((k >> bit) & 1) << (bits - 1 - bit);
            // Reversal pairs indices both ways, so swapping only from the lower one avoids undoing
            // the swap. At size 8, index 1 (001) trades with 4 (100), while 2 (010) stays.
            if (k < partner)
            {
                std::swap (re[static_cast<size_t> (k)], re[static_cast<size_t> (partner)]);
                std::swap (im[static_cast<size_t> (k)], im[static_cast<size_t> (partner)]);
            }
        }

        constexpr double twoPi = 6.283185307179586;
        for (int length = 2; length <= size; length <<= 1)
        {
            const double angle = (inverse ? twoPi : -twoPi) / length;
            const double stepRe = std::cos (angle), stepIm = std::sin (angle);
            for (int start = 0; start < size; start += length)
            {
                // The twiddle restarts at 1 for every group, which limits the build-up of rounding
                // error to length / 2 steps.
                double wRe = 1.0, wIm = 0.0;
                for (int j = 0; j < length / 2; ++j)
                {
                    const auto a = static_cast<size_t> (start + j), b = static_cast<size_t> (start + j + length / 2);
                    const double tRe = re[b] * wRe - im[b] * wIm;
                    const double tIm = re[b] * wIm + im[b] * wRe;
                    re[b] = re[a] - tRe;
                    im[b] = im[a] - tIm;
                    re[a] += tRe;
                    im[a] += tIm;
                    // Held aside because the next line still needs the old wRe.
                    const double nextRe = wRe * stepRe - wIm * stepIm;
                    wIm = wRe * stepIm + wIm * stepRe;
                    wRe = nextRe;
                }
            }
        }

        if (inverse)
            for (int k = 0; k < size; ++k)
            {
                re[static_cast<size_t> (k)] /= size;
                im[static_cast<size_t> (k)] /= size;
            }
    }
}
