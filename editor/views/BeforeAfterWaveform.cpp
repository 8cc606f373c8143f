#include "editor/views/BeforeAfterWaveform.h"

BeforeAfterWaveform::BeforeAfterWaveform (TamsioProcessor& processor)
{
    juce::ignoreUnused (processor);
}

BeforeAfterWaveform::~BeforeAfterWaveform() = default;

void BeforeAfterWaveform::paint (juce::Graphics&) {}

void BeforeAfterWaveform::pullFromProcessor() {}
