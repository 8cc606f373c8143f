/*
 * Draws a vertical level meter in layers: frame, scale ticks, level bar, held peak and ceiling
 * marker, each later layer covering the earlier ones. The setters only store levels, and every
 * level reaches the screen through levelToFraction, so bar, lines and ticks share one scale.
 */
#include "editor/views/SmoothOutputMeter.h"

#include "editor/controls/Palette.h"
#include "editor/views/ViewFrame.h"

namespace
{
    constexpr float scaleBottomDb = -48.0f;
    constexpr float scaleRangeDb = 49.0f;
    constexpr float inset = 4.0f;
    constexpr float lowestShownPeakDb = -47.5f;
    const juce::Colour overRed { 0xffef4444u };
    const juce::Colour tickColour { 0x17ffffffu };
}

SmoothOutputMeter::SmoothOutputMeter() = default;

SmoothOutputMeter::~SmoothOutputMeter() = default;

void SmoothOutputMeter::setDisplayDb (float levelDb) { setAndRepaintOnChange (*this, displayDb, levelDb); }

void SmoothOutputMeter::setHeldPeakDb (float peakDb) { setAndRepaintOnChange (*this, heldPeakDb, peakDb); }

void SmoothOutputMeter::setCeilingDb (float limitDb) { setAndRepaintOnChange (*this, ceilingDb, limitDb); }

void SmoothOutputMeter::setActive (bool isLit) { setAndRepaintOnChange (*this, active, isLit); }

float SmoothOutputMeter::levelToFraction (float levelDb) noexcept
{
    // The top of the scale is -48 + 49 = +1 dB, so 0 dB sits at 48 / 49, about 0.98, which leaves
    // a little room for overs. -12 dB gives about 0.73.
    return juce::jlimit (0.0f, 1.0f, (levelDb - scaleBottomDb) / scaleRangeDb);
}

std::optional<juce::Colour> SmoothOutputMeter::heldPeakColour (float peakDb) noexcept
{
    // Written as a negated comparison, so NaN also yields no line. Exactly -47.5 dB is hidden too.
    if (! (peakDb > lowestShownPeakDb))
        return std::nullopt;
    // Exactly 0 dB is still white; only a peak above it turns red.
    return peakDb > 0.0f ? overRed : juce::Colour (Palette::white);
}

float SmoothOutputMeter::innerWidth() const noexcept { return juce::jmax (static_cast<float> (getWidth()) - 2.0f * inset, 0.0f); }

float SmoothOutputMeter::innerHeight() const noexcept { return juce::jmax (static_cast<float> (getHeight()) - 2.0f * inset, 0.0f); }

float SmoothOutputMeter::levelY (float levelDb) const noexcept
{
    // y grows downwards, so a higher level is subtracted from the bottom edge.
    const float bottom = inset + innerHeight();
    return bottom - innerHeight() * levelToFraction (levelDb);
}

void SmoothOutputMeter::paint (juce::Graphics& g)
{
    constexpr float cornerRadius = 7.0f;
    drawViewFrame (g, getWidth(), getHeight(), cornerRadius, outputMeterOutline);
    paintScaleTicks (g);
    paintLevel (g);
    paintHeldPeak (g);
    paintCeilingMarker (g);
}

void SmoothOutputMeter::paintScaleTicks (juce::Graphics& g)
{
    g.setColour (tickColour);
    for (const float tickDb : { -36.0f, -24.0f, -12.0f, -6.0f, -3.0f, 0.0f })
        g.fillRect (inset, levelY (tickDb), innerWidth(), 1.0f);
}

void SmoothOutputMeter::paintLevel (juce::Graphics& g)
{
    const float height = innerHeight() * levelToFraction (displayDb);
    if (height <= 1.0f)
        return;

    const float bottom = inset + innerHeight();
    if (active)
    {
        // The gradient spans the whole inner height, not just the filled part, so a colour belongs
        // to a fixed level however high the bar is. The stop at 0.955 lies near -1.2 dB and the
        // one at 0.985 near +0.3 dB.
        juce::ColourGradient gradient (juce::Colour (Palette::violetDeep), inset, bottom, overRed, inset, inset, false);
        gradient.addColour (0.58, juce::Colour (Palette::accent));
        gradient.addColour (0.86, juce::Colour (Palette::lavender));
        gradient.addColour (0.955, juce::Colour (Palette::amber));
        gradient.addColour (0.985, overRed);
        g.setGradientFill (gradient);
    }
    else
    {
        g.setColour (juce::Colour (Palette::slate).withAlpha (static_cast<juce::uint8> (0x4c)));
    }
    g.fillRoundedRectangle (inset, bottom - height, innerWidth(), height, 3.0f);
}

void SmoothOutputMeter::paintHeldPeak (juce::Graphics& g)
{
    if (const auto colour = heldPeakColour (heldPeakDb))
    {
        g.setColour (*colour);
        // Moving up by 1 pixel centres the 2-pixel line on the level.
        g.fillRect (inset, levelY (heldPeakDb) - 1.0f, innerWidth(), 2.0f);
    }
}

void SmoothOutputMeter::paintCeilingMarker (juce::Graphics& g)
{
    g.setColour (juce::Colour (active ? Palette::lavender : Palette::dim));
    // Runs from 1 pixel inside each edge, so it sticks out 3 pixels past the bar on both sides and
    // stays visible over a full one.
    g.fillRect (1.0f, levelY (ceilingDb) - 1.0f, static_cast<float> (getWidth() - 2), 2.0f);
}
