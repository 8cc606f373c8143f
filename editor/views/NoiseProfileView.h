#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The learned noise profile of the denoise card.
class NoiseProfileView : public juce::Component
{
public:
    NoiseProfileView();
    ~NoiseProfileView() override;

    static constexpr int numBands = 48;
    void setBands (const std::array<float, numBands>& bandsDb) { bands = bandsDb; }
    void setHasProfile (bool profileInstalled) { hasProfile = profileInstalled; }
    void setActive (bool isLit) { active = isLit; }
    void setLearning (bool isLearning) { learning = isLearning; }

    void paint (juce::Graphics& g) override;

private:
    std::array<float, numBands> bands {};
    bool hasProfile = false;
    bool active = false;
    bool learning = false;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseProfileView)
};
