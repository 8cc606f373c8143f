#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

// The colour the software renderer gives each pixel row of a vertical linear
// gradient, worked out the way its gradient fill does it, so a row can be
// filled with a plain colour instead, pixel for pixel the same and far
// cheaper. The renderer picks a row's entry of its lookup table from device
// coordinates with a rounding of their own, so a row whose entry could differ
// by where the device puts the row has no colour here; nor has an entry that
// no Colour premultiplies to.
class GradientRows
{
public:
    // For a gradient from (x, y1) to (x, y2) with whole-pixel y1 and y2; any
    // other gradient gives no row colours.
    explicit GradientRows (const juce::ColourGradient& gradient);

    // The colour of pixel row y (user coordinates, device pixels the user's).
    std::optional<juce::Colour> colourOfRow (int y) const;

    // Device rows the rounding allowance covers, far beyond any window.
    static constexpr int deviceRowLimit = 8000;

private:
    std::vector<juce::PixelARGB> table;
    double startY = 0.0;
    int scale = 0;
    bool usable = false;
};
