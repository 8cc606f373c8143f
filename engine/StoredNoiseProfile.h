#pragma once

#include <array>
#include <cmath>

// A noise profile held outside the denoiser: the copy kept for the plug-in
// state and a profile waiting to be installed by the audio thread. Fixed
// storage, so copying one never allocates.
struct StoredNoiseProfile
{
    static constexpr int numValues = 2048; // one noise power per bin of a 2048-point analysis

    std::array<float, numValues> values {};
    bool present = false;

    void clear() noexcept { present = false; }

    // Noise powers are finite and never negative; anything else makes the
    // whole profile unusable (NaN would latch in the denoiser's gain state).
    static bool areUsable (const float* powers, int count) noexcept
    {
        if (count != numValues)
            return false;
        for (int i = 0; i < count; ++i)
            if (! std::isfinite (powers[i]) || powers[i] < 0.0f)
                return false;
        return true;
    }

    // Stores the values when they are usable; otherwise leaves this unchanged.
    bool assign (const float* powers, int count) noexcept
    {
        if (! areUsable (powers, count))
            return false;
        std::copy (powers, powers + count, values.begin());
        present = true;
        return true;
    }
};
