/*
 * Checks that readings written by one thread reach another as a whole set, and which readings
 * survive a reset or a read. The writer puts the same number into all the levels and the click
 * count between beginWrite and endWrite, so a snapshot with two different numbers has mixed two
 * sets.
 */
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    // The stores are relaxed, so only the begin and end calls hold a set together. Counts up to
    // 20000 are exact as floats, which allows the exact comparison in isOneSet.
    void writeSet (MeterReadings& readings, int k)
    {
        const auto value = static_cast<float> (k);
        readings.beginWrite();
        for (auto* field : { &readings.inputLoudnessDb, &readings.outputLoudnessDb, &readings.truePeakDb,
                             &readings.noiseFloorDb, &readings.levelGrDb, &readings.pauseGrDb,
                             &readings.denoiseReductionDb, &readings.deEssGrDb, &readings.limiterGrDb })
            field->store (value, std::memory_order_relaxed);
        readings.clickCount.store (k, std::memory_order_relaxed);
        readings.endWrite();
    }

    bool isOneSet (const MeterSnapshot& s)
    {
        const auto k = static_cast<float> (s.clickCount);
        for (const float field : { s.inputLoudnessDb, s.outputLoudnessDb, s.truePeakDb, s.noiseFloorDb, s.levelGrDb,
                                   s.pauseGrDb, s.denoiseReductionDb, s.deEssGrDb, s.limiterGrDb })
            if (field != k)
                return false;
        return true;
    }
}

TEST (MeterReadings, SnapshotNeverMixesTwoBlocks)
{
    MeterReadings readings;
    // Without a first set the reader could see the default values, which need not be equal, and
    // count them as mixed.
    writeSet (readings, 0);
    std::atomic<bool> done { false };

    // One-sample blocks at 192 kHz come about 5 us apart; the writer here is
    // faster still and never waits for the reader.
    constexpr int sets = 20000;
    std::thread writer ([&]
    {
        for (int k = 1; k <= sets; ++k)
        {
            writeSet (readings, k);
            const auto next = std::chrono::steady_clock::now() + std::chrono::microseconds (2);
            // Spins because a sleep would last far longer than 2 us and make collisions rare.
            while (std::chrono::steady_clock::now() < next) {}
        }
        done = true;
    });

    int mixed = 0, snapshots = 0;
    while (! done)
    {
        mixed += isOneSet (readings.snapshot()) ? 0 : 1;
        ++snapshots;
    }
    writer.join();

    // Guards against passing without a single read during the writes.
    EXPECT_GT (snapshots, 0);
    EXPECT_EQ (mixed, 0);
    EXPECT_EQ (readings.snapshot().clickCount, sets);
}

TEST (MeterReadings, ResetKeepsTheClickCounterAndFlags)
{
    MeterReadings readings;
    writeSet (readings, 7);
    readings.clickFlag = true;
    readings.hasNoiseProfile = true;
    readings.specPass = true;
    readings.resetLevels();

    const auto s = readings.snapshot();
    // Levels return to -100 dB, gain reductions to 0.
    EXPECT_EQ (s.inputLoudnessDb, -100.0f);
    EXPECT_EQ (s.noiseFloorDb, -100.0f);
    EXPECT_EQ (s.limiterGrDb, 0.0f);
    EXPECT_FALSE (s.specPass);
    EXPECT_EQ (s.clickCount, 7);
    EXPECT_TRUE (s.clickFlag);
    EXPECT_TRUE (s.hasNoiseProfile);
}

TEST (MeterReadings, ProcessorSnapshotTakesTheClickFlagOnce)
{
    testing_support::ProcessorHarness harness;
    harness.processor.meterReadings.clickFlag = true;
    // The first read clears the flag, so one click is reported once.
    EXPECT_TRUE (harness.processor.readMeterReadings().clickFlag);
    EXPECT_FALSE (harness.processor.readMeterReadings().clickFlag);
    EXPECT_FALSE (harness.processor.meterReadings.clickFlag.load());
}
