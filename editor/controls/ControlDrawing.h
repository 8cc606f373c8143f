#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing steps the look-and-feel and the own buttons share.
namespace ControlDrawing
{
    // B: the whole component, (0, 0, w, h).
    juce::Rectangle<float> bodyOf (const juce::Component& component);

    // O: the 1-px outline's rectangle, (0.5, 0.5, max(w - 1, 0), max(h - 1, 0)).
    juce::Rectangle<float> outlineOf (const juce::Component& component);

    // A top-to-bottom linear gradient over the component, filled rounded.
    void fillGradientBody (juce::Graphics& g, const juce::Component& component,
                           juce::Colour top, juce::Colour bottom, float radius);

    // A 1-px rounded outline just inside the component's edge.
    void drawOutline (juce::Graphics& g, const juce::Component& component, juce::Colour colour, float radius);

    // The 1-px rounded outline over box inset by half a pixel, with the pixels
    // of one stroke of it: where the clip cuts nothing of it, its bands with
    // the rounded corners go through the path renderer and the straight sides
    // between them are plain columns.
    void drawBoxOutline (juce::Graphics& g, juce::Rectangle<int> box, juce::Colour colour, float radius);

    // Colour with its alpha byte replaced.
    juce::Colour withAlphaByte (std::uint32_t argb, int alpha);
}
