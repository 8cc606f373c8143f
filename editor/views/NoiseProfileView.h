#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The denoise card's picture of the learned noise profile: 48 bands from
// -95 dB (at 4 % of the height) to -25 dB (at the top).
class NoiseProfileView : public juce::Component
{
public:
    static constexpr int numBands = 48;

    NoiseProfileView();
    ~NoiseProfileView() override;

    // Each setter repaints only when the value changes.
    void setBands (const std::array<float, numBands>& bandsDb);
    void setHasProfile (bool profileInstalled);
    void setActive (bool isLit);
    void setLearning (bool isLearning);

    const std::array<float, numBands>& getBands() const noexcept { return bands; }
    bool getHasProfile() const noexcept { return hasProfile; }
    bool isActive() const noexcept { return active; }
    bool isLearning() const noexcept { return learning; }

    // Height of a band level as a fraction of the drawing height, 0.04..1.
    static float bandFraction (float levelDb) noexcept;

    void paint (juce::Graphics& g) override;

private:
    void paintPlaceholder (juce::Graphics& g, juce::Rectangle<float> area);
    void paintCurve (juce::Graphics& g, juce::Rectangle<float> area);

    std::array<float, numBands> bands {};
    bool hasProfile = false;
    bool active = false;
    bool learning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseProfileView)
};
