#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The header field that shows the current preset and opens the library.
class PresetTriggerButton : public juce::Button
{
public:
    PresetTriggerButton();
    ~PresetTriggerButton() override;

    void setLabel (const juce::String& name, juce::Colour colour);
    juce::String label { "INIT - Default" };
    juce::Colour labelColour { 0xff94a3b8 };
    bool open = false;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTriggerButton)
};
