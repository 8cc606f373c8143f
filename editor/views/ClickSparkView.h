#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One spark per editor tick in which a click was repaired.
class ClickSparkView : public juce::Component
{
public:
    ClickSparkView();
    ~ClickSparkView() override;

    void pushEvent (bool clicked, bool isLit) { juce::ignoreUnused (clicked); active = isLit; }

    void paint (juce::Graphics& g) override;

private:
    bool active = true;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickSparkView)
};
