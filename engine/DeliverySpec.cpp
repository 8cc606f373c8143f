/*
 * Decides whether a set of measures passes delivery as a whole; every limit is inclusive and one
 * miss fails the lot.
 */
#include "engine/DeliverySpec.h"

#include <cmath>

namespace
{
    constexpr float acxHighestPeakDb = -2.95f;
    constexpr float acxLowestRmsDb = -23.0f;
    constexpr float acxHighestRmsDb = -18.0f;
    constexpr float acxHighestFloorDb = -60.0f;
    constexpr float ceilingToleranceDb = 0.1f;
    constexpr float targetToleranceDb = 2.5f;
}

bool meetsDeliverySpec (LevelMode mode, const DeliveryMeasures& measures, float targetDb, float ceilingDb) noexcept
{
    // ACX uses fixed limits and ignores targetDb and ceilingDb. The other modes use both and leave
    // the noise floor out of the verdict.
    if (mode == LevelMode::Acx)
        return measures.truePeakDb <= acxHighestPeakDb
               && measures.outputLoudnessDb >= acxLowestRmsDb && measures.outputLoudnessDb <= acxHighestRmsDb
               && measures.noiseFloorDb <= acxHighestFloorDb;

    return measures.truePeakDb <= ceilingDb + ceilingToleranceDb
           && std::abs (measures.outputLoudnessDb - targetDb) <= targetToleranceDb;
}
