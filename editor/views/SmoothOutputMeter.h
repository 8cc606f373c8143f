#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The output card's level meter with its held peak and ceiling marker. The
// tick owns the smoothing and hold rules; the meter draws what it was given.
class SmoothOutputMeter : public juce::Component
{
public:
    SmoothOutputMeter();
    ~SmoothOutputMeter() override;

    // Each setter repaints only when the value changes.
    void setDisplayDb (float levelDb);
    void setHeldPeakDb (float peakDb);
    void setCeilingDb (float limitDb);
    void setActive (bool isLit);

    float getDisplayDb() const noexcept { return displayDb; }
    float getHeldPeakDb() const noexcept { return heldPeakDb; }
    float getCeilingDb() const noexcept { return ceilingDb; }
    bool isActive() const noexcept { return active; }

    void paint (juce::Graphics& g) override;

    // Position of a level on the meter's -48..+1 dB scale, 0..1.
    static float levelToFraction (float levelDb) noexcept;

    // The colour of the held-peak line, or none when the peak is too low to show.
    static std::optional<juce::Colour> heldPeakColour (float peakDb) noexcept;

private:
    // The inner area starts 4 pixels in; y of a level inside it.
    float levelY (float levelDb) const noexcept;
    float innerWidth() const noexcept;
    float innerHeight() const noexcept;

    void paintScaleTicks (juce::Graphics& g);
    void paintLevel (juce::Graphics& g);
    void paintHeldPeak (juce::Graphics& g);
    void paintCeilingMarker (juce::Graphics& g);

    float displayDb = -100.0f;
    float heldPeakDb = -100.0f;
    float ceilingDb = -1.0f;
    bool active = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmoothOutputMeter)
};
