#pragma once

#include "engine/TamsioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Input and output envelopes of the last 2.2 seconds, fed from the processor's waveform records.
class BeforeAfterWaveform : public juce::Component
{
public:
    explicit BeforeAfterWaveform (TamsioProcessor& processor);
    ~BeforeAfterWaveform() override;

    void setActive (bool processedShown) { active = processedShown; }

    void paint (juce::Graphics& g) override;

    void pullFromProcessor();
private:
    bool active = true;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeforeAfterWaveform)
};
