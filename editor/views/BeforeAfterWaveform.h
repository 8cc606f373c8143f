#pragma once

#include "engine/TamsioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Input and output envelopes of the last 2.2 seconds, fed from the processor's waveform records.
class BeforeAfterWaveform : public juce::Component
{
public:
    explicit BeforeAfterWaveform (TamsioProcessor& processor);
    ~BeforeAfterWaveform() override;

    void paint (juce::Graphics& g) override;

    void pullFromProcessor();
private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeforeAfterWaveform)
};
