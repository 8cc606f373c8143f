#include "editor/controls/HeaderPillButton.h"

HeaderPillButton::HeaderPillButton (const juce::String& textWhenOn, const juce::String& textWhenOff, int pillStyle)
    : juce::Button (textWhenOn), onText (textWhenOn), offText (textWhenOff), style (pillStyle)
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

HeaderPillButton::~HeaderPillButton() = default;

void HeaderPillButton::paintButton (juce::Graphics&, bool, bool) {}
