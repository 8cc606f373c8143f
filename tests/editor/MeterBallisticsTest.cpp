/*
 * Feeds fixed dB readings, one a tick, to the meter ballistics and checks how each value rises,
 * holds and falls. The caller passes the last value in and stores the new one, which the small
 * struct does for the displayed and the held peak together. Rises show at once, while falls go in
 * fixed steps that stop at the reading.
 */
#include "editor/MeterBallistics.h"

#include <gtest/gtest.h>

namespace
{
    struct PeakReadings
    {
        float displayDb = -100.0f;
        float heldDb = -100.0f;
        int holdTicks = 0;

        void tick (float truePeakDb)
        {
            displayDb = MeterBallistics::nextDisplayPeak (displayDb, truePeakDb);
            // holdPeak updates the held level and the tick counter in place, so the two belong
            // together from tick to tick.
            MeterBallistics::holdPeak (truePeakDb, heldDb, holdTicks);
        }
    };
}

TEST (MeterBallistics, ANewPeakIsHeldFor44TicksAndThenFalls04DbATick)
{
    PeakReadings peak;
    peak.tick (-6.0f);
    EXPECT_EQ (peak.heldDb, -6.0f);

    for (int tick = 1; tick <= 44; ++tick)
    {
        peak.tick (-12.0f);
        ASSERT_EQ (peak.heldDb, -6.0f) << "tick " << tick;
    }

    peak.tick (-12.0f);
    EXPECT_NEAR (peak.heldDb, -6.4f, 1.0e-5f);
    peak.tick (-12.0f);
    EXPECT_NEAR (peak.heldDb, -6.8f, 1.0e-5f);

    // Starts at 2 because two falls have been checked above. The limit of 100 ends the loop if the
    // value never arrives.
    int ticksToFloor = 2;
    while (peak.heldDb > -12.0f && ticksToFloor < 100)
    {
        peak.tick (-12.0f);
        ++ticksToFloor;
    }
    EXPECT_EQ (peak.heldDb, -12.0f) << "the held peak stops at the reading";
    EXPECT_NEAR (ticksToFloor, 15, 1) << "6 dB at 0.4 dB a tick, give or take the rounding of the steps";
}

TEST (MeterBallistics, TheDisplayedPeakFallsToTheReadingIn9Ticks)
{
    PeakReadings peak;
    peak.tick (-6.0f);
    EXPECT_EQ (peak.displayDb, -6.0f);

    int ticks = 0;
    // Eight falls of 0.7333 dB make 5.87 dB, short of the 6 dB needed; the ninth stops at the
    // reading.
    while (peak.displayDb > -12.0f)
    {
        peak.tick (-12.0f);
        ++ticks;
        if (ticks == 1)
            EXPECT_NEAR (peak.displayDb, -6.73333335f, 1.0e-5f);
    }
    EXPECT_EQ (ticks, 9);
    EXPECT_EQ (peak.displayDb, -12.0f);
}

TEST (MeterBallistics, AHigherPeakDuringTheHoldRestartsIt)
{
    PeakReadings peak;
    peak.tick (-6.0f);
    // Thirty ticks leave the hold of 44 still running when the higher peak comes.
    for (int tick = 0; tick < 30; ++tick)
        peak.tick (-12.0f);
    peak.tick (-3.0f);
    EXPECT_EQ (peak.heldDb, -3.0f);
    EXPECT_EQ (peak.holdTicks, MeterBallistics::peakHoldTicks);
    EXPECT_EQ (peak.displayDb, -3.0f) << "the display jumps up at once";
}

TEST (MeterBallistics, LimiterReductionFalls035DbATickAndStopsAtZero)
{
    float display = MeterBallistics::nextLimiterReduction (0.0f, 3.0f);
    EXPECT_EQ (display, 3.0f);

    // Eight falls of 0.35 dB take 3.0 to 0.2; the ninth would give -0.15 and stops at 0.
    const float expected[] = { 2.65f, 2.3f, 1.95f, 1.6f, 1.25f, 0.9f, 0.55f, 0.2f, 0.0f, 0.0f };
    for (float value : expected)
    {
        display = MeterBallistics::nextLimiterReduction (display, 0.0f);
        EXPECT_NEAR (display, value, 1.0e-5f);
    }
    EXPECT_EQ (MeterBallistics::nextLimiterReduction (display, 0.0f), 0.0f);
    EXPECT_EQ (MeterBallistics::nextLimiterReduction (1.0f, 2.5f), 2.5f);
}
