#pragma once

#include <cmath>

// The engine's one-pole coefficients for a time constant in seconds, computed
// in double when a module is prepared or a setting moves.
namespace TimeConstants
{
    // Envelopes and gain smoothing: y = x + (y - x) * decay.
    inline double decay (double seconds, double sampleRate) noexcept
    {
        return std::exp (-1.0 / (seconds * sampleRate));
    }

    // Crossfades and powers: y += (target - y) * approach.
    inline double approach (double seconds, double sampleRate) noexcept
    {
        return 1.0 - std::exp (-1.0 / (seconds * sampleRate));
    }
}
