#include "editor/controls/GradientBox.h"

#include "editor/controls/GradientRows.h"
#include "editor/controls/ShapeClip.h"

#include <cmath>
#include <vector>

namespace
{
    // The parts of one box: what goes through the gradient fill, each part
    // under a clip of its own, and the rows filled plain.
    struct Parts
    {
        std::vector<juce::Rectangle<int>> gradientRows;
        juce::RectangleList<int> lastColumn;
        juce::Rectangle<int> plainRows;
    };

    Parts partsOf (juce::Rectangle<int> box, int band, const GradientRows& rows, juce::Rectangle<int> clip)
    {
        Parts parts;
        auto middle = box;
        const auto across = [&] (juce::Rectangle<int> r) { return r.withX (box.getX() - band).withWidth (box.getWidth() + 2 * band); };
        parts.gradientRows = { across (middle.removeFromTop (band)), across (middle.removeFromBottom (band)) };

        for (int y = middle.getY(); y < middle.getBottom(); ++y)
            if (! rows.colourOfRow (y))
                parts.gradientRows.push_back (across (middle.withY (y).withHeight (1)));

        // The renderer pins the fill's right edge inside the clip's last
        // column when the box reaches it, which leaves that column a shade
        // short of the plain row.
        parts.plainRows = middle;
        if (box.getRight() >= clip.getRight())
        {
            parts.plainRows.setRight (clip.getRight() - 1);
            parts.lastColumn.add (middle.withX (clip.getRight() - 1).withWidth (1));
            for (const auto& row : parts.gradientRows)
                parts.lastColumn.subtract (row);
        }
        return parts;
    }

    // A gradient fill draws a pixel the same alone or in a run, so a part is
    // drawn as in the whole fill under any clip that ends on the right where
    // the wide one does; a part across the whole box also needs its left end
    // kept.
    bool drawsAsWhole (juce::Graphics& g, const Parts& parts, juce::Rectangle<int> box)
    {
        for (const auto& part : parts.gradientRows)
            if (! ShapeClip::keepsPinning (g, part, box))
                return false;

        if (parts.lastColumn.isEmpty())
            return true;

        const auto wideRight = g.getClipBounds().getRight();
        const juce::Graphics::ScopedSaveState keep (g);
        g.reduceClipRegion (parts.lastColumn);
        return g.isClipEmpty() || g.getClipBounds().getRight() == wideRight;
    }

    void fillThrough (juce::Graphics& g, const juce::RectangleList<int>& part, juce::Rectangle<int> box, float radius)
    {
        const juce::Graphics::ScopedSaveState keep (g);
        g.reduceClipRegion (part);
        g.fillRoundedRectangle (box.toFloat(), radius);
    }

    // Neighbouring rows of one colour are one fill.
    void fillPlainRows (juce::Graphics& g, juce::Rectangle<int> plain, const GradientRows& rows)
    {
        for (int y = plain.getY(); y < plain.getBottom();)
        {
            const auto colour = rows.colourOfRow (y);
            int end = y + 1;
            while (end < plain.getBottom() && rows.colourOfRow (end) == colour)
                ++end;

            if (colour)
            {
                g.setColour (*colour);
                g.fillRect (plain.withY (y).withBottom (end));
            }
            y = end;
        }
    }
}

void fillGradientBox (juce::Graphics& g, juce::Rectangle<int> box, float radius, const juce::ColourGradient& gradient)
{
    g.setGradientFill (gradient);

    // Rows of the rounded corners, with a row to spare.
    const int band = (int) std::ceil (radius) + 1;
    if (box.getHeight() <= 2 * band || ! ShapeClip::pixelAligned (g))
    {
        g.fillRoundedRectangle (box.toFloat(), radius);
        return;
    }

    const GradientRows rows (gradient);
    const auto parts = partsOf (box, band, rows, g.getClipBounds());
    if (! drawsAsWhole (g, parts, box))
    {
        g.fillRoundedRectangle (box.toFloat(), radius);
        return;
    }

    for (const auto& part : parts.gradientRows)
        fillThrough (g, part, box, radius);
    if (! parts.lastColumn.isEmpty())
        fillThrough (g, parts.lastColumn, box, radius);

    fillPlainRows (g, parts.plainRows, rows);
}
