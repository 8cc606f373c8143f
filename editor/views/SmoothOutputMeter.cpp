#include "editor/views/SmoothOutputMeter.h"

SmoothOutputMeter::SmoothOutputMeter ()
{
}

SmoothOutputMeter::~SmoothOutputMeter() = default;

void SmoothOutputMeter::paint (juce::Graphics&) {}
