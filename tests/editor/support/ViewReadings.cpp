/*
 * Supplies made-up readings for the views: waveform records pushed into the processor's ring, and
 * a noise spectrum returned as an array.
 */
#include "tests/editor/support/ViewReadings.h"

#include <cmath>

namespace testing_support
{
    bool pushWaveformRecord (TamsioProcessor& processor, float inputPeak, float outputPeak)
    {
        const int write = processor.waveformWriteIndex.load();
        const int next = (write + 1) % TamsioProcessor::waveformFifoSize;
        // One slot stays unused, so that equal indices can only mean an empty ring.
        if (next == processor.waveformReadIndex.load())
            return false;

        auto& slot = processor.waveformFifo[static_cast<size_t> (write)];
        slot = WaveformRecord {};
        slot.inputPeak = inputPeak;
        slot.outputPeak = outputPeak;
        // The index moves only after the slot is filled, so a reader never meets a half-written
        // record.
        processor.waveformWriteIndex.store (next);
        return true;
    }

    void pushSpeechLikeRecords (TamsioProcessor& processor)
    {
        for (int i = 0; i < 220; ++i)
        {
            // The value stays within 0 to 1. At 1 the input is 0.504 and the output 0.45; at 0.05
            // they are 0.029 and 0.015.
            const double syllable = std::abs (std::sin (i * 0.21)) * (0.55 + 0.45 * std::sin (i * 0.043));
            const double output = syllable > 0.1 ? 0.45 * std::sqrt (syllable) : 0.3 * syllable;
            pushWaveformRecord (processor, static_cast<float> (0.004 + 0.5 * syllable), static_cast<float> (output));
        }
    }

    std::array<float, TamsioProcessor::profileDisplayBands> roomToneBands()
    {
        std::array<float, TamsioProcessor::profileDisplayBands> bands {};
        for (size_t i = 0; i < bands.size(); ++i)
            bands[i] = -58.0f - 0.45f * static_cast<float> (i) + 4.0f * std::sin (static_cast<float> (i) * 0.7f);
        return bands;
    }
}
