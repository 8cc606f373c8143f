#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The frame every card view draws first: the near-black panel over the whole
// bounds and a faint one-pixel outline on the bounds inset by half a pixel.
void drawViewFrame (juce::Graphics& g, int width, int height, float cornerRadius, juce::Colour outline);

// The fill of a horizontal meter bar in a component of width x height: a
// violet gradient across the whole width when lit, dimmed otherwise. A fill
// of 1 pixel or less is not drawn.
void fillHorizontalBar (juce::Graphics& g, int width, int height, float fillWidth, bool active);

// Faint outlines of the views: at rest, and the brighter one of the output meter.
inline const juce::Colour viewOutline { 0x0bffffffu };
inline const juce::Colour outputMeterOutline { 0x18ffffffu };

// Stores value into field and repaints view only when it differs, so a tick
// that writes what a view already shows costs no drawing.
template <typename Value>
void setAndRepaintOnChange (juce::Component& view, Value& field, const Value& value)
{
    if (field == value)
        return;
    field = value;
    view.repaint();
}
