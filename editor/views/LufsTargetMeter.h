#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The level card's loudness meter with its target marker.
class LufsTargetMeter : public juce::Component
{
public:
    LufsTargetMeter();
    ~LufsTargetMeter() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LufsTargetMeter)
};
