#include "editor/views/FloatingTooltipOverlay.h"

FloatingTooltipOverlay::FloatingTooltipOverlay ()
{
}

FloatingTooltipOverlay::~FloatingTooltipOverlay() = default;

void FloatingTooltipOverlay::paint (juce::Graphics&) {}
