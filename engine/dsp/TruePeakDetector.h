#pragma once

#include <algorithm>
#include <array>
#include <cmath>

// Intersample peaks of one channel by the 4x oversampling interpolator of
// BS.1770 (48 taps, four phases of twelve), the one loudness meters and
// delivery checks use. The interpolated points of the newest window lie
// between the samples delaySamples and delaySamples - 1 before the newest, so
// each estimate covers that stretch: its two samples and the four points
// between them.
class TruePeakDetector
{
public:
    static constexpr int delaySamples = 6;

    // Shifts x in and returns the estimate of the stretch it completes.
    float push (float x) noexcept
    {
        position = position == 0 ? taps - 1 : position - 1;
        history[static_cast<size_t> (position)] = history[static_cast<size_t> (position + taps)] = x;
        const float* newestFirst = history.data() + position;

        std::array<float, phases> points {};
        for (int k = 0; k < taps; ++k)
            for (int p = 0; p < phases; ++p)
                points[static_cast<size_t> (p)] += coefficients[static_cast<size_t> (k)][static_cast<size_t> (p)] * newestFirst[k];

        float peak = std::max (std::abs (newestFirst[delaySamples]), std::abs (newestFirst[delaySamples - 1]));
        for (const float point : points)
            peak = std::max (peak, std::abs (point));
        return peak;
    }

    void clear() noexcept
    {
        history.fill (0.0f);
        position = 0;
    }

private:
    static constexpr int taps = 12;
    static constexpr int phases = 4;

    // Tap k (k samples before the newest) of each phase, as BS.1770 tables them.
    static constexpr float coefficients[taps][phases] = {
        { 0.0017089843750f, -0.0291748046875f, -0.0189208984375f, -0.0083007812500f },
        { 0.0109863281250f, 0.0292968750000f, 0.0330810546875f, 0.0148925781250f },
        { -0.0196533203125f, -0.0517578125000f, -0.0582275390625f, -0.0266113281250f },
        { 0.0332031250000f, 0.0891113281250f, 0.1015625000000f, 0.0476074218750f },
        { -0.0594482421875f, -0.1665039062500f, -0.2003173828125f, -0.1022949218750f },
        { 0.1373291015625f, 0.4650878906250f, 0.7797851562500f, 0.9721679687500f },
        { 0.9721679687500f, 0.7797851562500f, 0.4650878906250f, 0.1373291015625f },
        { -0.1022949218750f, -0.2003173828125f, -0.1665039062500f, -0.0594482421875f },
        { 0.0476074218750f, 0.1015625000000f, 0.0891113281250f, 0.0332031250000f },
        { -0.0266113281250f, -0.0582275390625f, -0.0517578125000f, -0.0196533203125f },
        { 0.0148925781250f, 0.0330810546875f, 0.0292968750000f, 0.0109863281250f },
        { -0.0083007812500f, -0.0189208984375f, -0.0291748046875f, 0.0017089843750f },
    };

    // The last twelve samples twice over, so the newest twelve are always contiguous.
    std::array<float, 2 * taps> history {};
    int position = 0;
};
