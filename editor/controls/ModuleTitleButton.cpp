#include "editor/controls/ModuleTitleButton.h"

ModuleTitleButton::ModuleTitleButton (const juce::String& moduleTitle)
    : juce::Button (moduleTitle), title (moduleTitle)
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ModuleTitleButton::~ModuleTitleButton() = default;

void ModuleTitleButton::paintButton (juce::Graphics&, bool, bool) {}
