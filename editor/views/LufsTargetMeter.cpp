/*
 * Draws loudness as a horizontal bar with a vertical marker at the target. Both positions come
 * from levelToFraction, so bar end and marker line up when value and target are equal.
 */
#include "editor/views/LufsTargetMeter.h"

#include "editor/controls/Palette.h"
#include "editor/views/ViewFrame.h"

namespace
{
    constexpr float scaleBottomDb = -42.0f;
    constexpr float scaleRangeDb = 36.0f;
}

LufsTargetMeter::LufsTargetMeter() = default;

LufsTargetMeter::~LufsTargetMeter() = default;

void LufsTargetMeter::setValue (float loudnessDb) { setAndRepaintOnChange (*this, value, loudnessDb); }

void LufsTargetMeter::setTarget (float targetDb) { setAndRepaintOnChange (*this, target, targetDb); }

void LufsTargetMeter::setActive (bool isLit) { setAndRepaintOnChange (*this, active, isLit); }

float LufsTargetMeter::levelToFraction (float levelDb) noexcept
{
    // A level of -16 dB gives (-16 + 42) / 36, about 0.72; levels off the scale stick to its ends,
    // so the initial -100 dB shows an empty bar.
    return juce::jlimit (0.0f, 1.0f, (levelDb - scaleBottomDb) / scaleRangeDb);
}

float LufsTargetMeter::targetMarkerX (float targetDb, int width) noexcept
{
    // Taking off the marker's own 2 pixels keeps it inside the component even at fraction 1.
    return levelToFraction (targetDb) * static_cast<float> (width - 2);
}

void LufsTargetMeter::paint (juce::Graphics& g)
{
    constexpr float cornerRadius = 4.0f;
    drawViewFrame (g, getWidth(), getHeight(), cornerRadius, viewOutline);
    fillHorizontalBar (g, getWidth(), getHeight(), static_cast<float> (getWidth() - 2) * levelToFraction (value), active);
    // Painted last so that the bar cannot cover the marker.
    paintTargetMarker (g);
}

void LufsTargetMeter::paintTargetMarker (juce::Graphics& g)
{
    g.setColour (juce::Colour (active ? Palette::white : Palette::grey));
    g.fillRect (targetMarkerX (target, getWidth()), 0.0f, 2.0f, static_cast<float> (getHeight()));
}
