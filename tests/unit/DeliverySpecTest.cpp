/*
 * Each row holds one set of measured readings and the verdict expected for it, and the loop passes
 * the readings to meetsDeliverySpec. Rows just inside and just outside a limit show where it lies
 * and that the limit itself still passes.
 */
#include "engine/DeliverySpec.h"

#include <gtest/gtest.h>

TEST (DeliverySpec, BoundariesOfEachLevelMode)
{
    struct Case
    {
        const char* what;
        LevelMode mode;
        // In the order the readings are passed on. In the ACX rows loudnessDb stands for RMS, in
        // the others for loudness.
        float truePeakDb, loudnessDb, floorDb;
        bool passes;
    };

    // Loudness modes with "targetRms" -16 and "ceiling" -1.
    const Case cases[] = {
        { "ACX peak at -2.95 passes", LevelMode::Acx, -2.95f, -20.0f, -65.0f, true },
        { "ACX peak at -2.9 fails", LevelMode::Acx, -2.9f, -20.0f, -65.0f, false },
        { "ACX RMS at -23 passes", LevelMode::Acx, -6.0f, -23.0f, -65.0f, true },
        { "ACX RMS at -23.1 fails", LevelMode::Acx, -6.0f, -23.1f, -65.0f, false },
        { "ACX RMS at -18 passes", LevelMode::Acx, -6.0f, -18.0f, -65.0f, true },
        { "ACX RMS at -17.9 fails", LevelMode::Acx, -6.0f, -17.9f, -65.0f, false },
        { "ACX floor at -60 passes", LevelMode::Acx, -6.0f, -20.0f, -60.0f, true },
        { "ACX floor at -59.9 fails", LevelMode::Acx, -6.0f, -20.0f, -59.9f, false },
        { "podcast 2.5 LU loud passes", LevelMode::Podcast, -3.0f, -13.5f, -30.0f, true },
        { "podcast 2.5 LU quiet passes", LevelMode::Podcast, -3.0f, -18.5f, -30.0f, true },
        { "podcast 2.6 LU loud fails", LevelMode::Podcast, -3.0f, -13.4f, -30.0f, false },
        { "podcast peak 0.1 dB over the ceiling passes", LevelMode::Podcast, -0.9f, -16.0f, -30.0f, true },
        { "podcast peak 0.15 dB over the ceiling fails", LevelMode::Podcast, -0.85f, -16.0f, -30.0f, false },
        { "loudness modes ignore the floor", LevelMode::Commercial, -3.0f, -16.0f, -20.0f, true },
        { "promo judges like podcast", LevelMode::Promo, -3.0f, -19.0f, -60.0f, false },
    };

    // The ACX rows get the same -16 and -1 but keep limits of their own: a peak of -2.9 fails
    // there although it is below -1.
    for (const auto& c : cases)
        EXPECT_EQ (meetsDeliverySpec (c.mode, { c.truePeakDb, c.loudnessDb, c.floorDb }, -16.0f, -1.0f), c.passes) << c.what;
}
