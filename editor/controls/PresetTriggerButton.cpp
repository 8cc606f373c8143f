/*
 * Paints a flat header button in three layers: a background wash with side separators, then a
 * coloured dot with the label, then a chevron. The label and its colour come in through setLabel,
 * which repaints by itself. The open flag is a plain field that changes the wash and the chevron,
 * so whoever sets it must also trigger a repaint.
 */
#include "editor/controls/PresetTriggerButton.h"

#include "editor/controls/Palette.h"
#include "editor/controls/UiScale.h"

PresetTriggerButton::PresetTriggerButton()
    : juce::Button ("Presets")
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PresetTriggerButton::~PresetTriggerButton() = default;

void PresetTriggerButton::setLabel (const juce::String& name, juce::Colour colour)
{
    if (name == label && colour == labelColour)
        return;

    label = name;
    labelColour = colour;
    repaint();
}

void PresetTriggerButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    paintWashAndSeparators (g, highlighted);
    paintDotAndLabel (g);
    paintChevron (g);
}

void PresetTriggerButton::paintWashAndSeparators (juce::Graphics& g, bool highlighted)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    // Open outranks hover: the wash is 8% white while open, 4% when only hovered, and absent
    // otherwise.
    if (open || highlighted)
    {
        g.setColour (juce::Colours::white.withAlpha (open ? 0.08f : 0.04f));
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, h));
    }

    g.setColour (juce::Colour (0x0bffffffu));
    g.fillRect (juce::Rectangle<float> (0.0f, 4.0f, 1.0f, h - 8.0f));
    g.fillRect (juce::Rectangle<float> (w - 1.0f, 4.0f, 1.0f, h - 8.0f));
}

void PresetTriggerButton::paintDotAndLabel (juce::Graphics& g)
{
    const float midY = (float) getHeight() / 2.0f;

    // The halo and the dot share one centre, 14 px from the left: 9 + 5 and 10.8 + 3.2.
    g.setColour (labelColour.withAlpha ((juce::uint8) 89));
    g.fillEllipse (9.0f, midY - 5.0f, 10.0f, 10.0f);
    g.setColour (labelColour);
    g.fillEllipse (10.8f, midY - 3.2f, 6.4f, 6.4f);

    constexpr int labelLeft = 25, chevronRoom = 24;
    g.setColour (juce::Colour (Palette::text));
    g.setFont (scaledFont (12.0f, true));
    // At width 200 the label gets 200 - 25 - 24 = 151 px; below 49 px the jmax calls hold it at 0
    // instead of going negative.
    g.drawFittedText (label, juce::Rectangle<int> (labelLeft, 0, juce::jmax (juce::jmax (getWidth() - labelLeft, 0) - chevronRoom, 0), getHeight()),
                      juce::Justification::centredLeft, 1, 0.0f);
}

void PresetTriggerButton::paintChevron (juce::Graphics& g)
{
    const float w = (float) getWidth(), midY = (float) getHeight() / 2.0f;

    juce::Path chevron;
    // The chevron is measured from the right edge, with its tip 13 px in, so it stays inside the
    // 24 px the label leaves free.
    chevron.startNewSubPath (w - 16.6f, midY - 1.6f);
    chevron.lineTo (w - 13.0f, midY + 2.0f);
    chevron.lineTo (w - 9.4f, midY - 1.6f);

    g.setColour (juce::Colour (open ? Palette::violetLight : Palette::grey));
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
