/*
 * Checks the real-input FFT against a plain complex FFT of the same length, and against itself by
 * a round trip. Each test builds a repeatable signal, runs it through both transforms or through
 * forward and inverse in turn, and compares value by value at several power-of-two sizes. The
 * inverse test also shapes the spectrum first, so that it covers input that did not come straight
 * from a forward transform.
 */
#include "engine/dsp/RealFft.h"
#include "tests/support/StraightforwardFft.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using testing_support::straightforwardFft;

    // Absolute, for two transforms that round differently; the round trip at the end is held to
    // 1e-12.
    constexpr double tolerance = 1e-9;

    std::vector<double> testSignal (int size, unsigned seed)
    {
        const auto noise = testing_support::whiteNoise (size, 1.0f, seed);
        std::vector<double> signal (noise.begin(), noise.end());
        for (int n = 0; n < size; ++n)
            signal[static_cast<size_t> (n)] += 0.5 * std::sin (0.37 * n);
        return signal;
    }

    class RealFftSizes : public ::testing::TestWithParam<int> {};
}

// Every size the split into even and odd samples handles, with an odd and an
// even number of twiddled stages.
INSTANTIATE_TEST_SUITE_P (Sizes, RealFftSizes, ::testing::Values (8, 16, 32, 256, 2048, 4096));

TEST_P (RealFftSizes, ForwardMatchesTheComplexTransformOfTheRealSignal)
{
    const int size = GetParam();
    const auto signal = testSignal (size, 3);

    std::vector<double> re (signal), im (static_cast<size_t> (size), 0.0);
    straightforwardFft (re, im, false);

    RealFft fft (size);
    std::vector<double> binRe (static_cast<size_t> (fft.getNumBins())), binIm (binRe.size());
    fft.forward (signal.data(), binRe.data(), binIm.data());

    // Bins above size / 2 are the conjugates of those below for a real signal, so these size / 2 +
    // 1 bins hold the full spectrum.
    for (int k = 0; k <= size / 2; ++k)
    {
        EXPECT_NEAR (binRe[static_cast<size_t> (k)], re[static_cast<size_t> (k)], tolerance) << "bin " << k;
        EXPECT_NEAR (binIm[static_cast<size_t> (k)], im[static_cast<size_t> (k)], tolerance) << "bin " << k;
    }
}

// The inverse of a spectrum that is not conjugate symmetric (a gain applied to
// a bin and not to its mirror image) is the real part of the complex inverse,
// here through the symmetric part of the spectrum that the real inverse takes.
TEST_P (RealFftSizes, InverseMatchesTheRealPartOfTheComplexInverse)
{
    const int size = GetParam();
    const auto signal = testSignal (size, 5);
    std::vector<double> re (signal), im (static_cast<size_t> (size), 0.0);
    straightforwardFft (re, im, false);

    std::vector<double> gain (static_cast<size_t> (size));
    // Depends on k squared, so a bin and its mirror get different gains: at size 8, bin 1 gets
    // about 0.21 and bin 7 about 0.58.
    for (int k = 0; k < size; ++k)
        gain[static_cast<size_t> (k)] = 0.2 + 0.8 * std::abs (std::sin (0.01 * k * k));
    for (int k = 0; k < size; ++k)
    {
        re[static_cast<size_t> (k)] *= gain[static_cast<size_t> (k)];
        im[static_cast<size_t> (k)] *= gain[static_cast<size_t> (k)];
    }

    RealFft fft (size);
    std::vector<double> binRe (static_cast<size_t> (fft.getNumBins())), binIm (binRe.size());
    for (int k = 0; k <= size / 2; ++k)
    {
        // The modulo maps bin 0 onto itself instead of to index size, which is out of range. Bins
        // 0 and size / 2 are their own mirrors, so their imaginary parts cancel to zero.
        const auto mirror = static_cast<size_t> ((size - k) % size);
        binRe[static_cast<size_t> (k)] = 0.5 * (re[static_cast<size_t> (k)] + re[mirror]);
        binIm[static_cast<size_t> (k)] = 0.5 * (im[static_cast<size_t> (k)] - im[mirror]);
    }

    // Overwrites re and im, so the symmetric part has to be taken before this.
    straightforwardFft (re, im, true);
    std::vector<double> samples (static_cast<size_t> (size));
    fft.inverse (binRe.data(), binIm.data(), samples.data());

    for (int n = 0; n < size; ++n)
        EXPECT_NEAR (samples[static_cast<size_t> (n)], re[static_cast<size_t> (n)], tolerance) << "sample " << n;
}

TEST_P (RealFftSizes, InverseUndoesForward)
{
    const int size = GetParam();
    const auto signal = testSignal (size, 7);
    RealFft fft (size);
    std::vector<double> binRe (static_cast<size_t> (fft.getNumBins())), binIm (binRe.size()), samples (signal.size());

    fft.forward (signal.data(), binRe.data(), binIm.data());
    fft.inverse (binRe.data(), binIm.data(), samples.data());

    for (int n = 0; n < size; ++n)
        EXPECT_NEAR (samples[static_cast<size_t> (n)], signal[static_cast<size_t> (n)], 1e-12) << "sample " << n;
}
