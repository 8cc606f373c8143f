#include "editor/panels/AboutPopoverOverlay.h"

AboutPopoverOverlay::AboutPopoverOverlay (std::function<void()> onCloseToCall) : onClose (std::move (onCloseToCall))
{
}

AboutPopoverOverlay::~AboutPopoverOverlay() = default;

void AboutPopoverOverlay::paint (juce::Graphics&) {}
