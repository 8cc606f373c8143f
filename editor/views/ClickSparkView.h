#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One spark per editor tick in which a click was repaired.
class ClickSparkView : public juce::Component
{
public:
    ClickSparkView();
    ~ClickSparkView() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickSparkView)
};
