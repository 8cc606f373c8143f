/*
 * Feeds the processor made-up waveform records and meter values, so views can be tested without
 * audio running. The values come from fixed formulas, so the same tick or record number gives the
 * same reading on each run.
 */
#include "tests/editor/support/ViewReadings.h"

#include <cmath>

namespace testing_support
{
    bool pushWaveformRecord (TamsioProcessor& processor, float inputPeak, float outputPeak)
    {
        const int write = processor.waveformWriteIndex.load();
        const int next = (write + 1) % TamsioProcessor::waveformFifoSize;
        // One slot stays empty, because equal indices have to mean an empty ring, not a full one.
        if (next == processor.waveformReadIndex.load())
            return false;

        auto& slot = processor.waveformFifo[static_cast<size_t> (write)];
        slot = WaveformRecord {};
        slot.inputPeak = inputPeak;
        slot.outputPeak = outputPeak;
        // Stored after the slot is filled, so a reader that sees the new index finds a complete
        // record.
        processor.waveformWriteIndex.store (next);
        return true;
    }

    void pushSpeechLikeRecords (TamsioProcessor& processor)
    {
        // Push results are ignored: records that find the ring full are dropped.
        for (int i = 0; i < 220; ++i)
        {
            const double syllable = std::abs (std::sin (i * 0.21)) * (0.55 + 0.45 * std::sin (i * 0.043));
            // The square root evens out loud parts: syllable 1 gives 0.45 and 0.25 gives 0.225,
            // while quiet ones are scaled by 0.3.
            const double output = syllable > 0.1 ? 0.45 * std::sqrt (syllable) : 0.3 * syllable;
            pushWaveformRecord (processor, static_cast<float> (0.004 + 0.5 * syllable), static_cast<float> (output));
        }
    }

    void writePlayingReadings (TamsioProcessor& processor, int tick)
    {
        const auto t = static_cast<float> (tick);
        auto& r = processor.meterReadings;
        r.inputLoudnessDb = -26.0f + 4.0f * std::sin (t * 0.7f);
        r.outputLoudnessDb = -16.0f + 3.0f * std::sin (t * 0.9f);
        r.truePeakDb = -4.0f + 4.5f * std::sin (t * 1.3f);
        r.noiseFloorDb = -62.0f + 2.0f * std::sin (t * 0.4f);
        r.levelGrDb = 4.0f + 3.0f * std::sin (t * 0.5f);
        r.pauseGrDb = 6.0f + 5.0f * std::sin (t * 0.8f);
        r.denoiseReductionDb = 3.0f + std::sin (t);
        r.deEssGrDb = 2.0f + 2.0f * std::sin (t * 1.1f);
        r.limiterGrDb = tick % 5 == 0 ? 3.0f : 0.0f;
        // Passes on ticks 0 and 1, fails on 2 and 3, then repeats.
        r.specPass = tick % 4 < 2;
        r.hasNoiseProfile = tick >= 6;
        r.clickFlag = tick % 3 == 0;
        r.clickCount = tick / 3;
        for (int i = 0; i < 3; ++i)
            pushWaveformRecord (processor, 0.3f + 0.25f * std::sin (t + static_cast<float> (i)),
                                0.25f + 0.2f * std::cos (t * 0.6f + static_cast<float> (i)));
    }

    std::array<float, TamsioProcessor::profileDisplayBands> roomToneBands()
    {
        std::array<float, TamsioProcessor::profileDisplayBands> bands {};
        for (size_t i = 0; i < bands.size(); ++i)
            bands[i] = -58.0f - 0.45f * static_cast<float> (i) + 4.0f * std::sin (static_cast<float> (i) * 0.7f);
        return bands;
    }
}
