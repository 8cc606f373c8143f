#include "editor/controls/GradientRows.h"

#include <cmath>

namespace
{
    // The renderer's fixed-point step through its lookup table.
    constexpr int scaleBits = 12;

    // How far the renderer's start, a single-precision product of device
    // coordinates rounded to a whole number, can lie from the exact one for
    // device rows up to deviceRowLimit, with room to spare.
    constexpr double startAllowance = 8.0;

    bool isWhole (float value)
    {
        return std::floor (value) == value && std::abs (value) < 1.0e6f;
    }

    // The straight colour that premultiplies to entry, if there is one.
    std::optional<juce::Colour> colourOf (juce::PixelARGB entry)
    {
        const int alpha = entry.getAlpha();
        if (alpha == 255 || alpha == 0)
        {
            const juce::Colour colour (entry.getRed(), entry.getGreen(), entry.getBlue(), (juce::uint8) alpha);
            return colour.getPixelARGB().getNativeARGB() == entry.getNativeARGB() ? std::optional (colour) : std::nullopt;
        }

        const auto straight = [alpha] (int premultiplied)
        {
            // premultiply() gives (u * alpha + 0x7f) >> 8; take the least u reaching premultiplied.
            const int numerator = premultiplied * 256 - 0x7f;
            return numerator <= 0 ? 0 : (numerator + alpha - 1) / alpha;
        };
        const int r = straight (entry.getRed()), g = straight (entry.getGreen()), b = straight (entry.getBlue());
        if (r > 255 || g > 255 || b > 255)
            return std::nullopt;

        const juce::Colour colour ((juce::uint8) r, (juce::uint8) g, (juce::uint8) b, (juce::uint8) alpha);
        if (colour.getPixelARGB().getNativeARGB() != entry.getNativeARGB())
            return std::nullopt;
        return colour;
    }
}

GradientRows::GradientRows (const juce::ColourGradient& gradient)
{
    const auto p1 = gradient.point1, p2 = gradient.point2;
    if (gradient.isRadial || gradient.getNumColours() < 2 || p1.x != p2.x || ! isWhole (p1.y) || ! isWhole (p2.y) || p1.y == p2.y)
        return;

    // As the renderer sizes and fills its table for a gradient this long.
    juce::HeapBlock<juce::PixelARGB> entries;
    const int numEntries = gradient.createLookupTable ({}, entries);
    table.assign (entries.get(), entries.get() + numEntries);

    // Its row step: the last entry's index over the gradient's length, in
    // fixed point; it starts half a pixel up, at the pixel centres.
    scale = juce::roundToInt ((double) ((juce::int64) (numEntries - 1) << scaleBits) / (double) (p2.y - p1.y));
    startY = (double) p1.y - 0.5;
    usable = true;
}

std::optional<juce::Colour> GradientRows::colourOfRow (int y) const
{
    if (! usable)
        return std::nullopt;

    const int last = (int) table.size() - 1;
    const double position = ((double) y - startY) * scale;
    const auto entryAt = [last] (double fixedPoint)
    {
        return juce::jlimit (0, last, (int) std::floor (fixedPoint / (double) (1 << scaleBits)));
    };

    const int index = entryAt (position - startAllowance);
    if (entryAt (position + startAllowance) != index)
        return std::nullopt;

    return colourOf (table[(size_t) index]);
}
