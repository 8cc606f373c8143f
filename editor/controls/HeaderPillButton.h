#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A pill-shaped header toggle with a status dot: style 0 in accent, style 1
// in amber. Clicking toggles it.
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
    void paintOn (juce::Graphics& g, bool highlighted);
    void paintOff (juce::Graphics& g, bool highlighted);
    void paintText (juce::Graphics& g, bool on, bool highlighted);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderPillButton)
};
