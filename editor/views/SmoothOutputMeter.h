#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The output card's level meter with its held peak and ceiling marker.
class SmoothOutputMeter : public juce::Component
{
public:
    SmoothOutputMeter();
    ~SmoothOutputMeter() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmoothOutputMeter)
};
