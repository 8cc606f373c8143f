#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A horizontal gain-reduction bar of a fixed full scale in dB.
class GrBarMeter : public juce::Component
{
public:
    explicit GrBarMeter (float fullScaleDb);
    ~GrBarMeter() override;

    // Each setter repaints only when the value changes.
    void setValue (float gainReductionDb); // positive dB
    void setActive (bool isLit);

    float getMaxDb() const noexcept { return maxDb; }
    float getValue() const noexcept { return value; }
    bool isActive() const noexcept { return active; }

    void paint (juce::Graphics& g) override;

    // Width of the fill inside a track trackWidth pixels wide; a full scale
    // below 1 dB counts as 1 dB. Only a fill wider than 1 pixel is drawn.
    static float fillWidth (float valueDb, float fullScaleDb, float trackWidth) noexcept;

private:
    float maxDb;
    float value = 0.0f;
    bool active = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrBarMeter)
};
