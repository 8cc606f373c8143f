#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The de-ess card's pad: frequency across, amount downward, with the live reduction.
class DeEssXYPad : public juce::Component
{
public:
    explicit DeEssXYPad (juce::AudioProcessorValueTreeState& state);
    ~DeEssXYPad() override;

    void setActive (bool isInteractive) { active = isInteractive; }
    void setGrDb (float gainReductionDb) { grDb = gainReductionDb; } // positive dB

    void paint (juce::Graphics& g) override;

private:
    bool active = true;
    float grDb = 0.0f;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeEssXYPad)
};
