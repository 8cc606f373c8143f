#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's own hover-tip bubble; it never takes the mouse from the controls beneath.
class FloatingTooltipOverlay : public juce::Component
{
public:
    FloatingTooltipOverlay();
    ~FloatingTooltipOverlay() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingTooltipOverlay)
};
