#include "editor/views/LufsTargetMeter.h"

LufsTargetMeter::LufsTargetMeter ()
{
}

LufsTargetMeter::~LufsTargetMeter() = default;

void LufsTargetMeter::paint (juce::Graphics&) {}
