/*
 * Paints a two-state pill whose toggle state picks the body, the dot and the text. Each repaint
 * draws the body and dot for the current state first and the text over them. The style number
 * chooses between two colour families, but only while the pill is on; off, both styles look alike.
 * All positions are worked out from the current size, so nothing has to be updated on a resize.
 */
#include "editor/controls/HeaderPillButton.h"

#include "editor/controls/ControlDrawing.h"
#include "editor/controls/Palette.h"
#include "editor/controls/UiScale.h"

using ControlDrawing::withAlphaByte;

namespace
{
    constexpr int amberStyle = 1;
    constexpr float textLeft = 21.0f;

    // The pill's lower gradient end: its colour darkened, faint.
    juce::Colour shadeOf (juce::Colour c)
    {
        // The products are cut to whole numbers, not rounded: a channel of 200 gives 153.8 and
        // becomes 153. Alpha 31 of 255 is about 12 percent.
        constexpr float factor = 0.7692308f;
        return juce::Colour ((juce::uint8) (c.getRed() * factor), (juce::uint8) (c.getGreen() * factor),
                             (juce::uint8) (c.getBlue() * factor), (juce::uint8) 31);
    }
}

HeaderPillButton::HeaderPillButton (const juce::String& textWhenOn, const juce::String& textWhenOff, int pillStyle)
    : juce::Button (textWhenOn), onText (textWhenOn), offText (textWhenOff), style (pillStyle)
{
    // The base class flips the toggle state on a click; painting only reads it.
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

HeaderPillButton::~HeaderPillButton() = default;

void HeaderPillButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const bool on = getToggleState();

    if (on)
        paintOn (g, highlighted);
    else
        paintOff (g, highlighted);

    paintText (g, on, highlighted);
}

void HeaderPillButton::paintOn (juce::Graphics& g, bool highlighted)
{
    // Half the height as corner radius makes both ends full semicircles.
    const float radius = (float) getHeight() / 2.0f;
    const float midY = (float) getHeight() / 2.0f;
    const juce::Colour c (style == amberStyle ? Palette::amber : Palette::accent);
    const juce::Colour dot (style == amberStyle ? Palette::amberPale : Palette::violetLight);

    ControlDrawing::fillGradientBody (g, *this, c.withAlpha (highlighted ? 0.34f : 0.25f), shadeOf (c), radius);
    ControlDrawing::drawOutline (g, *this, c.withAlpha (highlighted ? 0.72f : 0.5f), radius);

    g.setColour (c.withAlpha ((juce::uint8) 115));
    // The halo and the dot share the centre x = 12: 6.8 + 5.2 for the halo, 8.8 + 3.2 for the dot.
    // Changing one size means moving its left edge too.
    g.fillEllipse (6.8f, midY - 5.2f, 10.4f, 10.4f);
    g.setColour (dot);
    g.fillEllipse (8.8f, midY - 3.2f, 6.4f, 6.4f);
}

void HeaderPillButton::paintOff (juce::Graphics& g, bool highlighted)
{
    const float radius = (float) getHeight() / 2.0f;
    const float midY = (float) getHeight() / 2.0f;

    g.setColour (highlighted ? withAlphaByte (Palette::buttonHover, 191) : withAlphaByte (Palette::white, 8));
    g.fillRoundedRectangle (ControlDrawing::bodyOf (*this), radius);
    ControlDrawing::drawOutline (g, *this, juce::Colour (highlighted ? 0x2cffffffu : 0x18ffffffu), radius);

    g.setColour (juce::Colour (Palette::grey));
    // The same circle as the lit dot, so the mark stays in place when the pill toggles.
    g.drawEllipse (8.8f, midY - 3.2f, 6.4f, 6.4f, 1.3f);
}

void HeaderPillButton::paintText (juce::Graphics& g, bool on, bool highlighted)
{
    juce::Colour textColour (highlighted ? Palette::text : Palette::grey);
    // The on colour replaces the hover colour, so hovering does not change the text of a lit pill.
    if (on)
        textColour = juce::Colour (style == amberStyle ? Palette::amberPale : Palette::white);

    g.setFont (scaledFont (10.5f, true).withExtraKerningFactor (0.07f));
    g.setColour (textColour);
    // The text is centred in what remains right of the dot, less 8 px at the end: a width of 120
    // leaves 91. Below 29 px the clamps hold the width at zero.
    g.drawText (on ? onText : offText,
                juce::Rectangle<float> (textLeft, 0.0f, juce::jmax (juce::jmax ((float) getWidth() - textLeft, 0.0f) - 8.0f, 0.0f),
                                        (float) getHeight()),
                juce::Justification::centred, false);
}
