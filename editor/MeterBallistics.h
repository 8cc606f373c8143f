#pragma once

// How the output meter's level, its held peak and the limiter's gain-reduction
// reading move from one editor tick to the next: each rises at once to a new
// reading and falls at a fixed rate per tick.
struct MeterBallistics
{
    static constexpr float peakFallDbPerTick = 0.73333335f;   // 22 dB per second at 30 ticks
    static constexpr int peakHoldTicks = 45;                 // a new peak stays for 44 ticks before falling
    static constexpr float heldPeakFallDbPerTick = 0.4f;
    static constexpr float limiterFallDbPerTick = 0.35f;

    // The smoothed output level after a tick that read truePeakDb.
    static float nextDisplayPeak (float displayDb, float truePeakDb) noexcept;

    // Holds a new peak, counts the hold down and then lets the held peak fall
    // towards the reading. The count keeps falling below zero.
    static void holdPeak (float truePeakDb, float& heldPeakDb, int& holdTicksLeft) noexcept;

    // The displayed limiter reduction after a tick that read grDb; it never
    // falls below 0.
    static float nextLimiterReduction (float displayDb, float grDb) noexcept;
};
