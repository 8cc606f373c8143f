#pragma once

// The editor window's sizes as every host of it sees them, shared by the
// editor tests in process and by the tests of both built modules.
namespace editor_window_sizes
{
    constexpr int minimumWidth = 940, minimumHeight = 538, maximumWidth = 1680, maximumHeight = 960;
    constexpr double aspectRatio = 1140.0 / 652.0;

    // A window size sits on the aspect ratio to within a pixel and inside the limits.
    constexpr bool keepsTheRules (int width, int height)
    {
        const double ratio = static_cast<double> (width) / height;
        return width >= minimumWidth && width <= maximumWidth && height >= minimumHeight && height <= maximumHeight
            && ratio > aspectRatio - 0.004 && ratio < aspectRatio + 0.004;
    }

    // A size in "ui_settings.json" and the size a host then opens the editor at.
    struct StoredSize
    {
        int storedWidth, storedHeight, openedWidth, openedHeight;
        const char* why;
    };

    constexpr StoredSize storedSizes[] = {
        { 1140, 652, 1140, 652, "the default" },
        { 940, 538, 940, 538, "the smallest" },
        { 1360, 778, 1360, 778, "in between" },
        { 1680, 960, 1680, 960, "the largest: the aspect height 961 is held to the limit 960" },
        { 900, 515, 1140, 652, "a width below the limits is not taken from the file" },
        { 1700, 972, 1140, 652, "nor one above them" },
    };

    // Sizes a host asks for that the editor must bring back to its rules.
    struct HostRequest
    {
        int width, height;
        const char* why;
    };

    constexpr HostRequest hostRequests[] = {
        { 1500, 700, "too flat" },
        { 1000, 900, "too tall" },
        { 400, 300, "below the limits" },
        { 2500, 1600, "above the limits" },
        { 1360, 778, "on the ratio" },
    };
}
