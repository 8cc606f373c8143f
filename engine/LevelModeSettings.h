#pragma once

#include <array>

// The delivery target and dynamics that selecting a level mode sets, in the
// order they are set after "levelMode" itself.
struct LevelModeSettings
{
    float targetRms;     // dB (RMS for ACX, LUFS otherwise)
    float compDensity;   // 0..1
    float compAttackMs;
    float compReleaseMs;
    float ceilingDb;     // dBTP

    // The settings of a "levelMode" choice index; nullptr for anything but the four modes.
    static const LevelModeSettings* forMode (int mode) noexcept
    {
        static constexpr std::array<LevelModeSettings, 4> modes { {
            { -20.0f, 0.2f,  12.0f, 240.0f, -3.0f },   // ACX
            { -16.0f, 0.45f,  8.0f, 180.0f, -1.0f },   // PODCAST: the parameters' defaults
            { -14.0f, 0.65f,  5.0f, 130.0f, -1.0f },   // COMMERCIAL
            { -12.0f, 0.85f,  3.0f,  95.0f, -0.8f },   // PROMO
        } };

        if (mode < 0 || mode >= static_cast<int> (modes.size()))
            return nullptr;
        return &modes[static_cast<size_t> (mode)];
    }
};
