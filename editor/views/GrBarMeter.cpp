/*
 * Draws gain reduction as a horizontal bar whose length is the value's share of maxDb; the setters
 * store state and paint reads it.
 */
#include "editor/views/GrBarMeter.h"

#include "editor/views/ViewFrame.h"

GrBarMeter::GrBarMeter (float fullScaleDb) : maxDb (fullScaleDb) {}

GrBarMeter::~GrBarMeter() = default;

void GrBarMeter::setValue (float gainReductionDb) { setAndRepaintOnChange (*this, value, gainReductionDb); }

void GrBarMeter::setActive (bool isLit) { setAndRepaintOnChange (*this, active, isLit); }

float GrBarMeter::fillWidth (float valueDb, float fullScaleDb, float trackWidth) noexcept
{
    // The 1 dB minimum keeps the divisor above zero. On a 12 dB scale, 3 dB fills a quarter, and
    // 15 dB is clamped to a full bar.
    const float fraction = juce::jlimit (0.0f, 1.0f, valueDb / juce::jmax (fullScaleDb, 1.0f));
    return trackWidth * fraction;
}

void GrBarMeter::paint (juce::Graphics& g)
{
    constexpr float cornerRadius = 4.0f;
    drawViewFrame (g, getWidth(), getHeight(), cornerRadius, viewOutline);

    fillHorizontalBar (g, getWidth(), getHeight(), fillWidth (value, maxDb, static_cast<float> (getWidth() - 2)), active);
}
