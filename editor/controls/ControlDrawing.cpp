/*
 * Turns a component's size or a given box into rounded fills and 1-px outlines. The component
 * helpers take their geometry from the two rectangle functions, while the box outline asks
 * ShapeClip whether it may draw in pieces and otherwise strokes the shape once. The drawing
 * helpers leave their colour or gradient set on the graphics context.
 */
#include "editor/controls/ControlDrawing.h"

#include "editor/controls/ShapeClip.h"

#include <cmath>

namespace ControlDrawing
{
    juce::Rectangle<float> bodyOf (const juce::Component& component)
    {
        return { 0.0f, 0.0f, (float) component.getWidth(), (float) component.getHeight() };
    }

    juce::Rectangle<float> outlineOf (const juce::Component& component)
    {
        // The half-pixel inset puts a 1-px stroke exactly over the outermost pixels: at width 100
        // the sides lie at 0.5 and 99.5. The clamps keep an empty component from giving a negative
        // size.
        return { 0.5f, 0.5f, juce::jmax ((float) component.getWidth() - 1.0f, 0.0f),
                 juce::jmax ((float) component.getHeight() - 1.0f, 0.0f) };
    }

    void fillGradientBody (juce::Graphics& g, const juce::Component& component,
                           juce::Colour top, juce::Colour bottom, float radius)
    {
        g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float) component.getHeight(), false));
        g.fillRoundedRectangle (bodyOf (component), radius);
    }

    void drawOutline (juce::Graphics& g, const juce::Component& component, juce::Colour colour, float radius)
    {
        g.setColour (colour);
        g.drawRoundedRectangle (outlineOf (component), radius, 1.0f);
    }

    void drawBoxOutline (juce::Graphics& g, juce::Rectangle<int> box, juce::Colour colour, float radius)
    {
        const auto outline = box.toFloat().reduced (0.5f);
        g.setColour (colour);

        // Rows of the rounded corners, with a row to spare.
        const int band = (int) std::ceil (radius) + 1;
        // Each removal shrinks middle, which ends as the rows between the bands. With radius 6 a
        // band is 7 rows, so a box 40 high leaves 26.
        auto middle = box;
        const juce::Rectangle<int> bands[] = { middle.removeFromTop (band), middle.removeFromBottom (band) };
        const auto splits = [&]
        {
            if (box.getHeight() <= 2 * band || box.getWidth() <= 2 * band || ! ShapeClip::pixelAligned (g)
                || ! ShapeClip::pinsNoEdge (g, box))
                return false;

            for (const auto& rows : bands)
                if (! ShapeClip::keepsPinning (g, rows.expanded (band, 0), box))
                    return false;

            return true;
        };

        if (! splits())
        {
            g.drawRoundedRectangle (outline, radius, 1.0f);
            return;
        }

        // The stroke Graphics::drawRoundedRectangle fills, made once for both bands.
        juce::Path rounded, stroke;
        rounded.addRoundedRectangle (outline, radius);
        juce::PathStrokeType (1.0f).createStrokedPath (stroke, rounded, {}, 1.0f);
        for (const auto& rows : bands)
        {
            const juce::Graphics::ScopedSaveState keep (g);
            g.reduceClipRegion (rows.expanded (band, 0));
            g.fillPath (stroke);
        }

        // The bands' clips are undone by now, and the colour set at the top still applies.
        g.fillRect (middle.removeFromLeft (1));
        g.fillRect (middle.removeFromRight (1));
    }

    juce::Colour withAlphaByte (std::uint32_t argb, int alpha)
    {
        // The cast picks the overload that takes a byte, not a 0 to 1 proportion; 256 would wrap
        // to 0.
        return juce::Colour (argb).withAlpha ((juce::uint8) alpha);
    }
}
