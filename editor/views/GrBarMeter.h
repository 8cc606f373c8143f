#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A horizontal gain-reduction bar of a fixed full scale in dB.
class GrBarMeter : public juce::Component
{
public:
    explicit GrBarMeter (float fullScaleDb);
    ~GrBarMeter() override;

    void paint (juce::Graphics& g) override;

    float maxDb;
    float value = 0.0f;
    bool active = true;
private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrBarMeter)
};
