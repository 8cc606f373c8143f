#pragma once

#include <vector>

class DoubleQuad;

// Fourier transform of real signals in double precision: a signal of `size`
// samples is packed into a complex signal of size / 2 points, transformed by
// an in-place radix-2 FFT with tabulated twiddles, and split into the bins
// 0 .. size / 2 (the other bins are their complex conjugates).
class RealFft
{
public:
    explicit RealFft (int size); // a power of two, at least 4

    int getSize() const noexcept { return size; }
    int getNumBins() const noexcept { return half + 1; }

    // Bins 0 .. size / 2 of the spectrum of `size` samples.
    void forward (const double* samples, double* binRe, double* binIm) noexcept;

    // The `size` samples whose spectrum has bins 0 .. size / 2 (the imaginary
    // parts of bins 0 and size / 2 are taken as 0), scaled by 1 / size so
    // that inverse undoes forward.
    void inverse (const double* binRe, const double* binIm, double* samples) noexcept;

private:
    void firstStages (const double* packed) noexcept;
    void firstStages (const double* sourceRe, const double* sourceIm) noexcept;
    void firstGroups (const DoubleQuad* re, const DoubleQuad* im, const int* p) noexcept;
    void firstGroupsOneByOne (const double* re, const double* im, int stride) noexcept;
    void laterStages() noexcept;

    int size = 0;
    int half = 0;
    std::vector<int> groupStart;                // where the first stages put the group of four of each point p < half / 4
    std::vector<double> twiddleRe, twiddleIm;   // e^(-2 pi i j / length) for every stage from length 8, stage after stage
    std::vector<double> splitRe, splitIm;       // e^(-2 pi i k / size), k = 0 .. size / 2
    std::vector<double> packedRe, packedIm;     // the inverse's packed spectrum in natural order
    std::vector<double> workRe, workIm;
};
