#include "editor/panels/UpdateModalOverlay.h"

UpdateModalOverlay::UpdateModalOverlay (std::function<void()> onCloseToCall) : onClose (std::move (onCloseToCall))
{
}

UpdateModalOverlay::~UpdateModalOverlay() = default;

void UpdateModalOverlay::paint (juce::Graphics&) {}
