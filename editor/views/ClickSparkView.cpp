/*
 * Keeps the last 64 ticks in a ring and draws each repaired click as an upright spark that moves
 * left as it ages. A slot is written on every call, clicked or not, because that is what moves the
 * older sparks along. nextSlot names both the slot to overwrite and the oldest place drawn.
 */
#include "editor/views/ClickSparkView.h"

#include "editor/controls/Palette.h"
#include "editor/views/ViewFrame.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float leftInset = 8.0f;
    constexpr float topInset = 6.0f;
    constexpr float smallestShownSpark = 0.05f;
}

ClickSparkView::ClickSparkView() = default;

ClickSparkView::~ClickSparkView() = default;

void ClickSparkView::pushEvent (bool clicked, bool isLit)
{
    // This is decided before the write, so a spark in the oldest slot still counts on the tick
    // that drops it, and the repaint that erases it takes place.
    const bool moves = isLit != active || anySparkShown() || clicked;
    recordEvent (clicked, isLit);
    if (moves)
        repaint();
}

void ClickSparkView::recordEvent (bool clicked, bool isLit)
{
    active = isLit;
    sparks[static_cast<size_t> (nextSlot)] = clicked ? 1.0f : 0.0f;
    nextSlot = (nextSlot + 1) % numSlots;
}

bool ClickSparkView::anySparkShown() const noexcept
{
    return std::any_of (sparks.begin(), sparks.end(), [] (float value) { return value > smallestShownSpark; });
}

float ClickSparkView::sparkAt (int age) const noexcept
{
    // With nextSlot at 10, age 0 reads slot 10 and age 63 reads slot 9, the one written last.
    return sparks[static_cast<size_t> ((nextSlot + age) % numSlots)];
}

float ClickSparkView::sparkBrightness (int index, bool lit) noexcept
{
    // Unlit, the range 0.25..1 shrinks to 0.075..0.3.
    return (static_cast<float> (index) / (numSlots - 1) * 0.75f + 0.25f) * (lit ? 1.0f : 0.3f);
}

void ClickSparkView::paint (juce::Graphics& g)
{
    constexpr float cornerRadius = 7.0f;
    drawViewFrame (g, getWidth(), getHeight(), cornerRadius, viewOutline);

    // The 12 and 16 are twice topInset and leftInset.
    const float innerHeight = static_cast<float> (juce::jmax (getHeight() - 12, 0));
    const float innerWidth = static_cast<float> (juce::jmax (getWidth() - 16, 0));
    const float midY = innerHeight * 0.5f + topInset;

    if (innerWidth > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (active ? 0.1f : 0.05f));
        g.fillRect (leftInset, std::trunc (midY), innerWidth, 1.0f);
    }

    for (int i = 0; i < numSlots; ++i)
        if (const float value = sparkAt (i); value > smallestShownSpark)
            paintSpark (g, i, value, innerHeight, innerWidth, midY);
}

void ClickSparkView::paintSpark (juce::Graphics& g, int index, float value, float innerHeight, float innerWidth, float midY)
{
    const float brightness = sparkBrightness (index, active);
    const float x = static_cast<float> (index) * (innerWidth / (numSlots - 1)) + leftInset;
    const float half = innerHeight * 0.44f * value;
    const float top = midY - half;

    // A faint 5 px glow goes down first, then the narrow core, then the dot centred on the core's
    // upper end.
    g.setColour (juce::Colour (Palette::accent).withAlpha (0.35f * brightness));
    g.fillRect (x - 2.5f, top, 5.0f, 2.0f * half);
    g.setColour (juce::Colour (Palette::lavender).withAlpha (brightness));
    g.fillRect (x - 0.8f, top, 1.6f, 2.0f * half);
    g.setColour (juce::Colour (Palette::white).withAlpha (brightness));
    g.fillEllipse (x - 1.6f, top - 1.6f, 3.2f, 3.2f);
}
