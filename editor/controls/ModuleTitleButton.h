#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A module card's on/off title: power lamp and title centred as one group;
// clicking toggles it.
class ModuleTitleButton : public juce::Button
{
public:
    explicit ModuleTitleButton (const juce::String& moduleTitle);
    ~ModuleTitleButton() override;

    juce::String title;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    void paintBody (juce::Graphics& g, bool on, bool highlighted);
    void paintLamp (juce::Graphics& g, bool on, float lx, float ly);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleTitleButton)
};
