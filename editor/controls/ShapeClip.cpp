#include "editor/controls/ShapeClip.h"

namespace
{
    // Room kept between a shape and the clip's sides.
    constexpr int margin = 4;
    constexpr int clearance = 2;

    // The renderer pins an edge left of the clip bounds, or on or right of
    // them; a side that did not move pins what it pinned before.
    bool samePinning (juce::Rectangle<int> wide, juce::Rectangle<int> narrow, juce::Rectangle<int> shapeBounds)
    {
        const bool left = narrow.getX() == wide.getX() || narrow.getX() <= shapeBounds.getX() - clearance;
        const bool right = narrow.getRight() == wide.getRight() || narrow.getRight() >= shapeBounds.getRight() + clearance;
        return left && right;
    }
}

ShapeClip::ShapeClip (juce::Graphics& g, juce::Rectangle<float> shape)
    : graphics (g)
{
    g.saveState();
    if (! pixelAligned (g))
        return;

    const auto bounds = shape.getSmallestIntegerContainer();
    const auto wide = g.getClipBounds();
    g.reduceClipRegion (bounds.expanded (margin));
    if (! (g.isClipEmpty() || samePinning (wide, g.getClipBounds(), bounds)))
    {
        g.restoreState();
        g.saveState();
    }
}

ShapeClip::~ShapeClip()
{
    graphics.restoreState();
}

bool ShapeClip::pixelAligned (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
}

bool ShapeClip::pinsNoEdge (const juce::Graphics& g, juce::Rectangle<int> shapeBounds)
{
    const auto clip = g.getClipBounds();
    return clip.getX() <= shapeBounds.getX() - clearance && clip.getRight() >= shapeBounds.getRight() + clearance;
}

bool ShapeClip::keepsPinning (juce::Graphics& g, juce::Rectangle<int> area, juce::Rectangle<int> shapeBounds)
{
    const auto wide = g.getClipBounds();
    const juce::Graphics::ScopedSaveState keep (g);
    g.reduceClipRegion (area);
    return g.isClipEmpty() || samePinning (wide, g.getClipBounds(), shapeBounds);
}
