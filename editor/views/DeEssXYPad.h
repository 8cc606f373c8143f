#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The de-ess card's pad: frequency across, amount downward, with the live reduction.
class DeEssXYPad : public juce::Component
{
public:
    explicit DeEssXYPad (juce::AudioProcessorValueTreeState& state);
    ~DeEssXYPad() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeEssXYPad)
};
