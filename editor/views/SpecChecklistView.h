#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The delivery checklist of the current level mode.
class SpecChecklistView : public juce::Component
{
public:
    SpecChecklistView();
    ~SpecChecklistView() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpecChecklistView)
};
