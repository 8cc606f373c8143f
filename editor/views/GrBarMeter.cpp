#include "editor/views/GrBarMeter.h"

GrBarMeter::GrBarMeter (float fullScaleDb) : maxDb (fullScaleDb)
{
}

GrBarMeter::~GrBarMeter() = default;

void GrBarMeter::paint (juce::Graphics&) {}
