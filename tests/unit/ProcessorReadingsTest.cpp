/*
 * Drives the processor with known signals and checks what it publishes for the editor: a queue of
 * 10 ms waveform records and a set of meter readings. Record tests drain the queue once before the
 * signal that counts, so that a pending reset is taken up and record 0 starts at a known sample.
 * Several tests switch the master off, which makes the output a delayed copy of the input and lets
 * the expected peaks be worked out from the input alone. The meter tests feed blocks through and
 * then read the held true peak, the loudness, the gain reductions and the pass flag.
 */
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
    using testing_support::ProcessorHarness;

    // Ten milliseconds at 48 kHz: 48000 / 100 = 480 samples. Tests that use it must run at that
    // rate.
    constexpr int recordPeriodAt48k = 480;

    // With the master off from preparation on, the output is exactly the input
    // delayed by the reported latency, whatever the stages do.
    void prepareWithMasterOff (ProcessorHarness& harness, double rate = 48000.0)
    {
        // The parameter is set before preparation, so that the processor starts with the master
        // off instead of changing over during the first blocks.
        harness.setParameter ("masterActive", 0.0f);
        harness.prepare (rate, 512);
    }

    // Input peak that record `index` must show: its output samples were input
    // `latency` samples earlier (silence before the first input sample).
    float expectedInputPeak (const std::vector<float>& input, int index, int period, int latency)
    {
        // With a period of 480 and a latency of 100, record 0 covers input samples -100 to 379, of
        // which 0 to 379 exist, and record 1 covers 380 to 859. Indices outside the input count as
        // silence, so a record lying wholly outside it gives 0.
        float peak = 0.0f;
        for (int i = index * period - latency; i < (index + 1) * period - latency; ++i)
            if (i >= 0 && i < static_cast<int> (input.size()))
                peak = std::max (peak, std::abs (input[static_cast<size_t> (i)]));
        return peak;
    }

    // One constant level per record period, each period a different level.
    std::vector<float> staircase (int periods, int period)
    {
        // Period k holds 0.001 * (k + 1), so 610 periods climb from 0.001 to 0.610 and stay below
        // full scale. As no two periods share a level, a lost, repeated or shifted record shows up
        // as a wrong peak.
        std::vector<float> signal;
        for (int k = 0; k < periods; ++k)
            signal.insert (signal.end(), static_cast<size_t> (period), 0.001f * static_cast<float> (k + 1));
        return signal;
    }

    std::vector<float> slice (const std::vector<float>& signal, int from, int to)
    {
        return { signal.begin() + from, signal.begin() + to };
    }

    float loudnessAmplitude (float lufs)
    {
        // A full-scale 997 Hz sine reads -3.01 LUFS.
        return std::pow (10.0f, (lufs + 3.01f) / 20.0f);
    }
}

TEST (ProcessorReadings, RecordsCoverTenMillisecondsAtEveryRate)
{
    // 8001 Hz is the rate that does not divide evenly: 80.01 samples make up 10 ms, and the record
    // takes 80 whole samples.
    struct Case { double rate; int period; };
    for (const auto c : { Case { 48000.0, 480 }, Case { 44100.0, 441 }, Case { 96000.0, 960 }, Case { 8001.0, 80 } })
    {
        ProcessorHarness harness (2, c.rate);
        // The input is silent, so records depend on a host that answers and reports playback.
        harness.playHead.answers = true;
        harness.playHead.playing = true;

        // The first block starts playback, which resets the readings; the editor's
        // next drain honours that before any record is complete.
        const int first = 64;
        // At 48 kHz the second run is 48000 - 64 = 47936 samples, which makes exactly 100 periods
        // together with the first block. The count would come to 99 if the reset threw away the 64
        // samples already fed.
        const int records = 100;
        harness.runMono (std::vector<float> (first, 0.0f), first);
        harness.drainWaveform();
        harness.runMono (std::vector<float> (static_cast<size_t> (c.period * records - first), 0.0f), 256);

        EXPECT_EQ (harness.drainWaveform().size(), static_cast<size_t> (records)) << c.rate;
    }
}

TEST (ProcessorReadings, RecordsNeedPlaybackOrAudibleInput)
{
    struct Case
    {
        const char* what;
        bool answers, playing;
        float level;
        size_t records;
    };
    // The whisper is about -86 dBFS and the audio level -60 dBFS, so the table places the
    // audibility threshold between the two without fixing its value. While the host plays, the
    // level does not matter; a stopped host and one that gives no answer behave alike.
    const Case cases[] = {
        { "playing host, silence", true, true, 0.0f, 10 },
        { "playing host, whisper", true, true, 0.00005f, 10 },
        { "stopped host, silence", true, false, 0.0f, 0 },
        { "stopped host, whisper", true, false, 0.00005f, 0 },
        { "stopped host, audio", true, false, 0.001f, 10 },
        { "no play head answer, silence", false, false, 0.0f, 0 },
        { "no play head answer, audio", false, false, 0.001f, 10 },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness harness;
        harness.playHead.answers = c.answers;
        harness.playHead.playing = c.playing;
        const int first = 64;
        harness.runMono (std::vector<float> (first, c.level), first);
        harness.drainWaveform();
        // 4800 - 64 = 4736 samples complete the ten periods, in 37 whole blocks of 128.
        harness.runMono (std::vector<float> (static_cast<size_t> (10 * recordPeriodAt48k - first), c.level), 128);
        EXPECT_EQ (harness.drainWaveform().size(), c.records) << c.what;
    }
}

TEST (ProcessorReadings, RecordInputPeakIsLatencyAligned)
{
    ProcessorHarness harness;
    prepareWithMasterOff (harness);
    harness.drainWaveform();

    // Different channels: the records take the largest magnitude over both.
    const int n = recordPeriodAt48k * 60;
    auto left = testing_support::whiteNoise (n, 0.2f, 5);
    auto right = testing_support::whiteNoise (n, 0.6f, 6);
    for (int i = 0; i < n; ++i)
    {
        // The level changes every 1000 samples, loud for one stretch in three. As 1000 is no
        // multiple of 480, the changes fall at varying places within the records, and a wrong
        // alignment moves a loud stretch into the neighbouring record.
        const float envelope = (i / 1000) % 3 == 0 ? 1.0f : 0.05f;
        left[static_cast<size_t> (i)] *= envelope;
        right[static_cast<size_t> (i)] *= envelope;
    }
    harness.run ({ left, right }, 300);

    std::vector<float> framePeaks (static_cast<size_t> (n));
    for (size_t i = 0; i < framePeaks.size(); ++i)
        framePeaks[i] = std::max (std::abs (left[i]), std::abs (right[i]));

    const auto records = harness.drainWaveform();
    ASSERT_EQ (records.size(), 60u);
    const int latency = harness.processor.getLatencySamples();
    for (size_t k = 0; k < records.size(); ++k)
    {
        // With the master off both sides of a record see the same samples. The output peak and RMS
        // therefore equal those of the input, and the level reduction is exactly zero.
        EXPECT_FLOAT_EQ (records[k].inputPeak, expectedInputPeak (framePeaks, static_cast<int> (k), recordPeriodAt48k, latency)) << k;
        EXPECT_FLOAT_EQ (records[k].inputPeak, records[k].outputPeak) << k;
        EXPECT_FLOAT_EQ (records[k].inputRms, records[k].outputRms) << k;
        EXPECT_EQ (records[k].levelGrDb, 0.0f) << k;
    }
}

TEST (ProcessorReadings, FullRingDropsNewRecordsUntilTheEditorReads)
{
    ProcessorHarness harness;
    prepareWithMasterOff (harness);
    harness.drainWaveform();
    const int latency = harness.processor.getLatencySamples();
    const auto input = staircase (610, recordPeriodAt48k);

    harness.runMono (slice (input, 0, 600 * recordPeriodAt48k), 512);
    const auto kept = harness.drainWaveform();
    // The queue holds 511 unread records. Record k must still show level k, which proves that the
    // oldest are kept and that the last 89 of the 600 are the ones lost.
    ASSERT_EQ (kept.size(), 511u);
    for (int k = 0; k < 511; ++k)
        EXPECT_FLOAT_EQ (kept[static_cast<size_t> (k)].inputPeak, expectedInputPeak (input, k, recordPeriodAt48k, latency)) << k;

    // Dropped records still ended their periods: the next ones stay on the grid.
    harness.runMono (slice (input, 600 * recordPeriodAt48k, 610 * recordPeriodAt48k), 512);
    const auto later = harness.drainWaveform();
    ASSERT_EQ (later.size(), 10u);
    // The expected peak is taken from the whole staircase and not from the second slice, because
    // the first record here also reaches back by the latency into samples of the first run.
    for (int k = 0; k < 10; ++k)
        EXPECT_FLOAT_EQ (later[static_cast<size_t> (k)].inputPeak, expectedInputPeak (input, 600 + k, recordPeriodAt48k, latency)) << k;
}

TEST (ProcessorReadings, ResetAndPreparationFlushTheRecords)
{
    using Trigger = std::function<void (ProcessorHarness&)>;
    // Both ways of flushing go through the same steps below, so they must leave the processor in
    // the same state.
    struct Case { const char* what; Trigger trigger; };
    const Case cases[] = {
        { "host reset", [] (ProcessorHarness& h) { h.processor.reset(); } },
        { "preparation", [] (ProcessorHarness& h) { h.prepare (48000.0, 512); } },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness harness;
        prepareWithMasterOff (harness);
        harness.drainWaveform();
        const int latency = harness.processor.getLatencySamples();

        // Ten and a half records queued or accumulating when the flush comes.
        harness.runMono (std::vector<float> (static_cast<size_t> (recordPeriodAt48k * 21 / 2), 0.5f), 256);
        // 480 * 21 / 2 = 5040 samples have gone in: ten full records and 240 samples of the
        // eleventh.
        c.trigger (harness);
        EXPECT_TRUE (harness.drainWaveform().empty()) << c.what;

        // The half record is gone: new records start at the flush.
        const auto after = staircase (3, recordPeriodAt48k);
        harness.runMono (after, 256);
        const auto records = harness.drainWaveform();
        ASSERT_EQ (records.size(), 3u) << c.what;
        // The expectation treats everything before the new signal as silence. The delayed audio
        // must therefore be flushed as well, or the first record would show the old 0.5 instead of
        // 0.001.
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ (records[static_cast<size_t> (k)].inputPeak, expectedInputPeak (after, k, recordPeriodAt48k, latency)) << c.what << k;
    }
}

TEST (ProcessorReadings, HeldTruePeakFallsSixDecibelsPerSecond)
{
    ProcessorHarness harness;
    prepareWithMasterOff (harness);

    // Blocks of the chain's 512-sample step at 48 kHz, in which the hold moves.
    const int block = 512;
    const double blockSeconds = block / 48000.0;
    std::vector<float> peaks;
    auto runBlocks = [&] (int count, float level)
    {
        // The reading is taken after each block, so peaks[b] is the held value at the end of block
        // b.
        for (int b = 0; b < count; ++b)
        {
            harness.runMono (std::vector<float> (block, level), block);
            peaks.push_back (harness.processor.readMeterReadings().truePeakDb);
        }
    };
    // The silence lasts 2000 * 512 / 48000 = 21.3 s, longer than the 17 s that the checks below
    // look ahead. Shortening it would make peakAfter index past the end.
    runBlocks (10, 1.0f);
    runBlocks (2000, 0.0f);

    // The last block whose output still held the full-scale input.
    int last = -1;
    // The exact comparison works because a full-scale sample is exactly 0 dB, and the hold drops
    // below that as soon as the output goes quiet. Starting from the last such block takes the
    // latency out of the timing.
    for (int b = 0; b < static_cast<int> (peaks.size()); ++b)
        if (peaks[static_cast<size_t> (b)] == 0.0f)
            last = b;
    ASSERT_GE (last, 0);

    // Times are rounded to whole blocks, and the expected fall uses the rounded time. Half a
    // second is 46.9 blocks, hence 47, for which the fall is 6 * 47 * 512 / 48000 = 3.008 dB.
    const auto blocksLater = [&] (double seconds) { return static_cast<int> (std::lround (seconds / blockSeconds)); };
    const auto fallAfter = [&] (int blocks) { return static_cast<float> (-6.0 * blocks * blockSeconds); };
    const auto peakAfter = [&] (int blocks) { return peaks[static_cast<size_t> (last + blocks)]; };
    EXPECT_NEAR (peakAfter (blocksLater (0.5)), fallAfter (blocksLater (0.5)), 0.01f);
    EXPECT_NEAR (peakAfter (blocksLater (1.0)), fallAfter (blocksLater (1.0)), 0.01f);
    EXPECT_NEAR (peakAfter (blocksLater (10.0)), fallAfter (blocksLater (10.0)), 0.05f);
    // After 17 s the fall would be 102 dB, but the reading stops at its floor of -100 dB.
    EXPECT_EQ (peakAfter (blocksLater (17.0)), -100.0f);
    EXPECT_EQ (peaks.back(), -100.0f);
}

TEST (ProcessorReadings, MasterOffReportsNoReductionAndNoPass)
{
    // A steady tone at the podcast target passes the check with the master on.
    const int n = 48000 * 3;
    const auto tone = testing_support::sine (997.0, 48000.0, n, loudnessAmplitude (-16.0f));

    struct Case { bool master; bool passes; };
    // The tone has the same loudness in both cases, so the master switch alone accounts for the
    // different verdict.
    for (const auto c : { Case { true, true }, Case { false, false } })
    {
        ProcessorHarness harness (1);
        harness.setParameter ("auto", 0.0f); // the tone is at the target already; every other stage runs
        harness.setParameter ("levelMode", 1.0f);
        harness.setParameter ("targetRms", -16.0f);
        harness.setParameter ("masterActive", c.master ? 1.0f : 0.0f);
        harness.prepare (48000.0, 512);
        harness.runMono (tone, 512);

        const auto readings = harness.processor.readMeterReadings();
        // Loudness is still measured with the master off; the zero reductions below are therefore
        // not the sign of a meter that stands still.
        EXPECT_NEAR (readings.outputLoudnessDb, -16.0f, 0.5f) << c.master;
        EXPECT_EQ (readings.specPass, c.passes) << c.master;
        if (! c.master)
        {
            for (const float reduction : { readings.levelGrDb, readings.pauseGrDb, readings.denoiseReductionDb,
                                           readings.deEssGrDb, readings.limiterGrDb })
                EXPECT_EQ (reduction, 0.0f);
        }
    }
}

TEST (ProcessorReadings, LoudnessFollowsTheLevelMode)
{
    // A full-scale sine on a mono track reads an RMS of -3.01 dB for ACX; in
    // LUFS 997 Hz reads -3.0 and 60 Hz, which K-weighting lowers, -6.66.
    struct Case { const char* what; float mode; double frequency; float expectedDb; float tolerance; };
    // The 60 Hz rows tell the two measures apart: RMS ignores frequency, while K-weighting costs
    // the low tone about 3.7 dB. At 997 Hz both read nearly the same.
    const Case cases[] = {
        { "ACX reads RMS at 997 Hz", 0.0f, 997.0, -3.01f, 0.05f },
        { "podcast reads LUFS at 997 Hz", 1.0f, 997.0, -3.0f, 0.1f },
        { "ACX reads RMS at 60 Hz", 0.0f, 60.0, -3.01f, 0.05f },
        { "podcast weights 60 Hz down", 1.0f, 60.0, -6.66f, 0.1f },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness harness (1);
        harness.setParameter ("levelMode", c.mode);
        harness.prepare (48000.0, 512);
        harness.runMono (testing_support::sine (c.frequency, 48000.0, 48000 * 3, 1.0f), 512);
        EXPECT_NEAR (harness.processor.readMeterReadings().inputLoudnessDb, c.expectedDb, c.tolerance) << c.what;
    }
}

TEST (ProcessorReadings, SilenceAfterResetReadsNothingMeasured)
{
    ProcessorHarness harness;
    harness.runMono (std::vector<float> (48000, 0.0f), 512);
    // After one second of silence the levels stand at the -100 dB floor and the noise floor at -60
    // dB. Nothing measured must not count as a pass.
    const auto readings = harness.processor.readMeterReadings();
    EXPECT_EQ (readings.inputLoudnessDb, -100.0f);
    EXPECT_EQ (readings.outputLoudnessDb, -100.0f);
    EXPECT_EQ (readings.truePeakDb, -100.0f);
    EXPECT_FLOAT_EQ (readings.noiseFloorDb, -60.0f);
    EXPECT_FALSE (readings.specPass);
}
