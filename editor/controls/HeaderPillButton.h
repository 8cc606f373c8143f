#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A pill-shaped header toggle: style 0 accent, style 1 amber.
class HeaderPillButton : public juce::Button
{
public:
    HeaderPillButton (const juce::String& textWhenOn, const juce::String& textWhenOff, int pillStyle);
    ~HeaderPillButton() override;

    juce::String onText;
    juce::String offText;
    int style;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderPillButton)
};
