#pragma once

// Where a user clicks on the editor, in its own coordinates at its default
// size of 1140 x 652, for the tests that drive a module's window with real
// input.
namespace editor_click_spots
{
    struct Spot
    {
        int x, y;
        const char* what;
    };

    constexpr int width = 1140, height = 652;

    constexpr Spot masterPill { 268, 27, "the master pill" };
    constexpr Spot previousPreset { 399, 27, "the previous-preset chevron" };
    constexpr Spot presetTrigger { 530, 27, "the preset trigger" };
    constexpr Spot nextPreset { 664, 27, "the next-preset chevron" };
    constexpr Spot fineTune { 989, 591, "FINE-TUNE" };
    // In the open preset library.
    constexpr Spot saveAsUserPreset { 530, 486, "+ SAVE CURRENT AS USER PRESET" };
}
