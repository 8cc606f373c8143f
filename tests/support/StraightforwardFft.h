#pragma once

#include <vector>

namespace testing_support
{
    // The textbook in-place radix-2 complex FFT: bit-reversal reordering, then
    // butterflies whose twiddle is advanced by complex multiplication; the
    // inverse scales by 1 / size. The reference the optimised transforms are
    // checked against.
    void straightforwardFft (std::vector<double>& re, std::vector<double>& im, bool inverse);
}
