/*
 * Moves three meter readings on by one tick; it stores nothing, so the caller keeps the values
 * between calls.
 */
#include "editor/MeterBallistics.h"

#include <algorithm>

float MeterBallistics::nextDisplayPeak (float displayDb, float truePeakDb) noexcept
{
    if (truePeakDb > displayDb)
        return truePeakDb;
    return std::max (displayDb - peakFallDbPerTick, truePeakDb);
}

void MeterBallistics::holdPeak (float truePeakDb, float& heldPeakDb, int& holdTicksLeft) noexcept
{
    if (truePeakDb >= heldPeakDb)
    {
        heldPeakDb = truePeakDb;
        holdTicksLeft = peakHoldTicks;
        return;
    }

    // The count starts at 45, so the 45th lower reading in a row brings it to 0 and starts the
    // fall.
    --holdTicksLeft;
    if (holdTicksLeft <= 0)
        heldPeakDb = std::max (heldPeakDb - heldPeakFallDbPerTick, truePeakDb);
}

float MeterBallistics::nextLimiterReduction (float displayDb, float grDb) noexcept
{
    if (grDb > displayDb)
        return grDb;
    return std::max (displayDb - limiterFallDbPerTick, 0.0f);
}
