/*
 * Paints a toggle button as a rounded body with a lamp and a title on top. The title is measured
 * on each repaint, and that width fixes where the lamp and then the text go, so the pair stays
 * centred for any title or button size. The toggle state, flipped by the base class on a click,
 * selects the look of all three layers.
 */
#include "editor/controls/ModuleTitleButton.h"

#include "editor/controls/ControlDrawing.h"
#include "editor/controls/Palette.h"
#include "editor/controls/UiScale.h"

#include <cmath>

using ControlDrawing::withAlphaByte;

ModuleTitleButton::ModuleTitleButton (const juce::String& moduleTitle)
    : juce::Button (moduleTitle), title (moduleTitle)
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ModuleTitleButton::~ModuleTitleButton() = default;

void ModuleTitleButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const bool on = getToggleState();
    paintBody (g, on, highlighted);

    // The same font, extra letter spacing included, measures and draws the title; otherwise the
    // group would sit off centre.
    const auto font = scaledFont (11.5f, true).withExtraKerningFactor (0.08f);
    const float tw = std::ceil (font.getStringWidthFloat (title));

    // Lamp (6 px), a 7-px gap and the title, centred as one group.
    constexpr float lampAndGap = 13.0f;
    // With width 120 and a title 61 wide the group is 74, so the lamp starts at 23 and the title
    // at 36. A group wider than the button gives a negative start and runs over both sides
    // equally.
    const float lx = 0.5f * (float) getWidth() - 0.5f * (tw + lampAndGap);
    const float ly = 0.5f * (float) getHeight() - 3.0f;
    paintLamp (g, on, lx, ly);

    g.setFont (font);
    g.setColour (juce::Colour (on ? Palette::white : Palette::grey));
    // The start is rounded to a whole pixel, and the 6 spare pixels keep that shift from cutting
    // the last letter.
    g.drawText (title, juce::Rectangle<float> ((float) juce::roundToInt (lx + lampAndGap), 0.0f, tw + 6.0f, (float) getHeight()),
                juce::Justification::centredLeft, false);
}

void ModuleTitleButton::paintBody (juce::Graphics& g, bool on, bool highlighted)
{
    constexpr float radius = 7.0f;

    if (on)
    {
        ControlDrawing::fillGradientBody (g, *this, juce::Colour (Palette::accent).withAlpha (highlighted ? 0.36f : 0.28f),
                                          juce::Colour (Palette::violetDeep).withAlpha (highlighted ? 0.19f : 0.13f), radius);
        ControlDrawing::drawOutline (g, *this, highlighted ? withAlphaByte (Palette::violetLight, 166)
                                                           : withAlphaByte (Palette::accent, 107), radius);
        return;
    }

    g.setColour (highlighted ? withAlphaByte (Palette::buttonHover, 166) : withAlphaByte (Palette::white, 8));
    g.fillRoundedRectangle (ControlDrawing::bodyOf (*this), radius);
    ControlDrawing::drawOutline (g, *this, juce::Colour (0x0bffffffu), radius);
}

void ModuleTitleButton::paintLamp (juce::Graphics& g, bool on, float lx, float ly)
{
    if (on)
    {
        g.setColour (withAlphaByte (Palette::accent, 115));
        // The halo is 4 px wider than the lamp and starts 2 px earlier each way, so both share one
        // centre.
        g.fillEllipse (lx - 2.0f, ly - 2.0f, 10.0f, 10.0f);
        g.setColour (juce::Colour (Palette::violetLight));
        g.fillEllipse (lx, ly, 6.0f, 6.0f);
        return;
    }

    g.setColour (juce::Colour (Palette::grey));
    // The stroke is centred on the lamp's edge, so the ring reaches 0.65 px beyond the 6-px
    // circle.
    g.drawEllipse (lx, ly, 6.0f, 6.0f, 1.3f);
}
