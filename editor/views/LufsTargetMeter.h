#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The level card's loudness meter with its target marker.
class LufsTargetMeter : public juce::Component
{
public:
    LufsTargetMeter();
    ~LufsTargetMeter() override;

    void setValue (float loudnessDb) { value = loudnessDb; }
    void setTarget (float targetDb) { target = targetDb; }
    void setActive (bool isLit) { active = isLit; }

    void paint (juce::Graphics& g) override;

private:
    float value = -100.0f;
    float target = -16.0f;
    bool active = true;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LufsTargetMeter)
};
