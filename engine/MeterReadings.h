#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <thread>

// A plain copy of the readings, for the editor and tests.
struct MeterSnapshot
{
    float inputLoudnessDb = -100.0f;
    float outputLoudnessDb = -100.0f;
    float truePeakDb = -100.0f;
    float noiseFloorDb = -100.0f;
    bool specPass = false;
    float levelGrDb = 0.0f;
    float pauseGrDb = 0.0f;
    float denoiseReductionDb = 0.0f;
    float deEssGrDb = 0.0f;
    float limiterGrDb = 0.0f;
    std::int32_t clickCount = 0;
    bool clickFlag = false;
    bool hasNoiseProfile = false;
};

// What the audio thread publishes at the end of every block for the editor.
// Each field is atomic on its own, so a field-by-field reader never sees a torn
// value; the audio thread brackets a block's writes with a sequence count, so
// snapshot() can also return one block's set as a whole without the writer
// ever waiting.
struct MeterReadings
{
    std::atomic<float> inputLoudnessDb { -100.0f };
    std::atomic<float> outputLoudnessDb { -100.0f };
    std::atomic<float> truePeakDb { -100.0f };
    std::atomic<float> noiseFloorDb { -100.0f };
    std::atomic<bool> specPass { false };
    std::atomic<float> levelGrDb { 0.0f };
    std::atomic<float> pauseGrDb { 0.0f };
    std::atomic<float> denoiseReductionDb { 0.0f };
    std::atomic<float> deEssGrDb { 0.0f };
    std::atomic<float> limiterGrDb { 0.0f };
    std::atomic<std::int32_t> clickCount { 0 };
    std::atomic<bool> clickFlag { false };
    std::atomic<bool> hasNoiseProfile { false };

    // Writer side (one writer at a time): relaxed stores of the fields go
    // between these two calls.
    void beginWrite() noexcept
    {
        sequence.store (sequence.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
    }

    void endWrite() noexcept
    {
        sequence.store (sequence.load (std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    // Levels to -100, verdict off, reductions to 0; the click counter, the click
    // flag and the profile flag keep their values.
    void resetLevels() noexcept
    {
        beginWrite();
        for (auto* level : { &inputLoudnessDb, &outputLoudnessDb, &truePeakDb, &noiseFloorDb })
            level->store (-100.0f, std::memory_order_relaxed);
        specPass.store (false, std::memory_order_relaxed);
        for (auto* reduction : { &levelGrDb, &pauseGrDb, &denoiseReductionDb, &deEssGrDb, &limiterGrDb })
            reduction->store (0.0f, std::memory_order_relaxed);
        endWrite();
    }

    // One block's set of readings, for the message thread (it may yield); the
    // click flag is read, not taken. Should the writer keep overlapping the
    // copy, the last copy is returned, whose fields are still whole values.
    MeterSnapshot snapshot() const noexcept
    {
        MeterSnapshot copy;
        for (int attempt = 0; attempt < maxSnapshotAttempts; ++attempt)
        {
            const auto before = sequence.load (std::memory_order_acquire);
            copy = copyFields();
            std::atomic_thread_fence (std::memory_order_acquire);
            if ((before & 1u) == 0 && sequence.load (std::memory_order_relaxed) == before)
                break;
            std::this_thread::yield(); // lets a writer that was interrupted mid-set finish
        }
        return copy;
    }

private:
    // A real writer publishes once per block (a few microseconds apart at the
    // very least), so a busy message thread almost never needs a second try;
    // the bound only keeps a pathological writer from holding the reader.
    static constexpr int maxSnapshotAttempts = 100000;

    MeterSnapshot copyFields() const noexcept
    {
        constexpr auto relaxed = std::memory_order_relaxed;
        MeterSnapshot copy;
        copy.inputLoudnessDb = inputLoudnessDb.load (relaxed);
        copy.outputLoudnessDb = outputLoudnessDb.load (relaxed);
        copy.truePeakDb = truePeakDb.load (relaxed);
        copy.noiseFloorDb = noiseFloorDb.load (relaxed);
        copy.specPass = specPass.load (relaxed);
        copy.levelGrDb = levelGrDb.load (relaxed);
        copy.pauseGrDb = pauseGrDb.load (relaxed);
        copy.denoiseReductionDb = denoiseReductionDb.load (relaxed);
        copy.deEssGrDb = deEssGrDb.load (relaxed);
        copy.limiterGrDb = limiterGrDb.load (relaxed);
        copy.clickCount = clickCount.load (relaxed);
        copy.clickFlag = clickFlag.load (relaxed);
        copy.hasNoiseProfile = hasNoiseProfile.load (relaxed);
        return copy;
    }

    std::atomic<std::uint32_t> sequence { 0 }; // odd while a block's set is being written
};
