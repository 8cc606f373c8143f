#pragma once

#include <array>

// Intersample peaks of one channel by the 4x oversampling interpolator of
// BS.1770 (48 taps, four phases of twelve), the one loudness meters and
// delivery checks use. The interpolated points of the newest window lie
// between the samples delaySamples and delaySamples - 1 before the newest, so
// each estimate covers that stretch: its two samples and the four points
// between them. A block's estimates are computed side by side; each is the
// same sum, in the same order, as one sample at a time.
class TruePeakDetector
{
public:
    static constexpr int delaySamples = 6;

    // Shifts x in and returns the estimate of the stretch it completes.
    float push (float x) noexcept;

    // Shifts the n samples of x in, in order; peaks[i] is the estimate that
    // push (x[i]) would have returned.
    void pushBlock (const float* x, int n, float* peaks) noexcept;

    void clear() noexcept { previous.fill (0.0f); }

private:
    static constexpr int taps = 12;
    static constexpr int phases = 4;
    static constexpr int longestRun = 256;

    static void estimateRun (const float* line, int count, float* peaks) noexcept;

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

    // The last taps - 1 samples, oldest first.
    std::array<float, taps - 1> previous {};
};
