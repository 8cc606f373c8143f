#pragma once

#include <algorithm>
#include <array>
#include <cmath>

// The last four samples of one channel, oldest first, and the true-peak
// estimate they give: the largest magnitude of the three newest samples and of
// the Catmull-Rom curve between the second and third newest at a quarter, a
// half and three quarters of the way.
class TruePeakHistory
{
public:
    // Shifts x in and returns the estimate over the new history.
    float push (float x) noexcept
    {
        h0 = h1;
        h1 = h2;
        h2 = h3;
        h3 = x;
        return estimate();
    }

    void clear() noexcept { h0 = h1 = h2 = h3 = 0.0f; }

private:
    float estimate() const noexcept
    {
        const float c1 = h2 - h0;
        const float c2 = 2.0f * h0 - 5.0f * h1 + 4.0f * h2 - h3;
        const float c3 = -h0 + 3.0f * h1 - 3.0f * h2 + h3;
        float peak = std::max ({ std::abs (h3), std::abs (h2), std::abs (h1) });
        for (const float t : { 0.25f, 0.5f, 0.75f })
            peak = std::max (peak, std::abs (0.5f * (2.0f * h1 + c1 * t + c2 * t * t + c3 * t * t * t)));
        return peak;
    }

    float h0 = 0.0f, h1 = 0.0f, h2 = 0.0f, h3 = 0.0f;
};
