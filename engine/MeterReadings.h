#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>

// What the audio thread publishes at the end of every block for the editor.
// Each field is atomic on its own; readers need no consistency between fields.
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

    // Levels to -100, verdict off, reductions to 0; the click counter, the click
    // flag and the profile flag keep their values.
    void resetLevels() noexcept
    {
        for (auto* level : { &inputLoudnessDb, &outputLoudnessDb, &truePeakDb, &noiseFloorDb })
            level->store (-100.0f, std::memory_order_relaxed);
        specPass.store (false, std::memory_order_relaxed);
        for (auto* reduction : { &levelGrDb, &pauseGrDb, &denoiseReductionDb, &deEssGrDb, &limiterGrDb })
            reduction->store (0.0f, std::memory_order_relaxed);
    }
};
