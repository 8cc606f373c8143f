#include "editor/controls/PresetTriggerButton.h"

PresetTriggerButton::PresetTriggerButton ()
    : juce::Button ("Presets")
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PresetTriggerButton::~PresetTriggerButton() = default;

void PresetTriggerButton::paintButton (juce::Graphics&, bool, bool) {}

void PresetTriggerButton::setLabel (const juce::String& name, juce::Colour colour)
{
    if (name == label && colour == labelColour)
        return;
    label = name;
    labelColour = colour;
    repaint();
}
