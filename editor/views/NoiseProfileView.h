#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The learned noise profile of the denoise card.
class NoiseProfileView : public juce::Component
{
public:
    NoiseProfileView();
    ~NoiseProfileView() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseProfileView)
};
