#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The software renderer builds a shape's edge table over the whole clip
// bounds and pins every edge beyond them onto them, so a small shape under a
// wide clip (the window's, in the editor's own paint) costs as much as the
// clip is tall, and where a shape is cut at the clip's sides depends on those
// bounds. A ShapeClip narrows the clip around a shape for as long as it
// lives, but only where that draws the same pixels: one user pixel is one
// device pixel, and the narrowed clip pins the shape's edges as the wider one
// did (or shows nothing of it). Otherwise the clip stays as it was.
class ShapeClip
{
public:
    ShapeClip (juce::Graphics& g, juce::Rectangle<float> shape);
    ~ShapeClip();

    // Whether one user pixel is one device pixel, so parts of a shape drawn
    // apart meet at pixel edges.
    static bool pixelAligned (juce::Graphics& g);

    // Whether the clip pins no edge of a shape lying within shapeBounds.
    static bool pinsNoEdge (const juce::Graphics& g, juce::Rectangle<int> shapeBounds);

    // Whether the clip, narrowed to area, would pin the edges of a shape lying
    // within shapeBounds as it does now (or show nothing of area).
    static bool keepsPinning (juce::Graphics& g, juce::Rectangle<int> area, juce::Rectangle<int> shapeBounds);

private:
    juce::Graphics& graphics;

    JUCE_DECLARE_NON_COPYABLE (ShapeClip)
};
