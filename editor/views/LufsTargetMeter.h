#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The level card's loudness meter with its target marker.
class LufsTargetMeter : public juce::Component
{
public:
    LufsTargetMeter();
    ~LufsTargetMeter() override;

    // Each setter repaints only when the value changes.
    void setValue (float loudnessDb);
    void setTarget (float targetDb);
    void setActive (bool isLit);

    float getValue() const noexcept { return value; }
    float getTarget() const noexcept { return target; }
    bool isActive() const noexcept { return active; }

    void paint (juce::Graphics& g) override;

    // Position of a level on the meter's -42..-6 dB scale, 0..1.
    static float levelToFraction (float levelDb) noexcept;

    // Left edge of the 2-pixel target marker in a component width pixels wide.
    static float targetMarkerX (float targetDb, int width) noexcept;

private:
    void paintTargetMarker (juce::Graphics& g);

    float value = -100.0f;
    float target = -16.0f;
    bool active = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LufsTargetMeter)
};
