#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The output card's level meter with its held peak and ceiling marker.
class SmoothOutputMeter : public juce::Component
{
public:
    SmoothOutputMeter();
    ~SmoothOutputMeter() override;

    void setDisplayDb (float levelDb) { displayDb = levelDb; }
    void setHeldPeakDb (float peakDb) { heldPeakDb = peakDb; }
    void setCeilingDb (float limitDb) { ceilingDb = limitDb; }
    void setActive (bool isLit) { active = isLit; }

    void paint (juce::Graphics& g) override;

private:
    float displayDb = -100.0f;
    float heldPeakDb = -100.0f;
    float ceilingDb = -1.0f;
    bool active = true;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmoothOutputMeter)
};
