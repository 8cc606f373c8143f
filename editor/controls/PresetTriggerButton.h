#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The header field that shows the current preset, in its group's colour, and
// opens the preset library. `open` is set by the editor while the library shows.
class PresetTriggerButton : public juce::Button
{
public:
    PresetTriggerButton();
    ~PresetTriggerButton() override;

    // Stores both and repaints, unless both are what the trigger shows already.
    void setLabel (const juce::String& name, juce::Colour colour);

    juce::String label { "INIT - Default" };
    juce::Colour labelColour { 0xff94a3b8 };
    bool open = false;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    void paintWashAndSeparators (juce::Graphics& g, bool highlighted);
    void paintDotAndLabel (juce::Graphics& g);
    void paintChevron (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTriggerButton)
};
