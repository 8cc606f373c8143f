#include "editor/views/DeEssXYPad.h"

DeEssXYPad::DeEssXYPad (juce::AudioProcessorValueTreeState& state)
{
    juce::ignoreUnused (state);
}

DeEssXYPad::~DeEssXYPad() = default;

void DeEssXYPad::paint (juce::Graphics&) {}
