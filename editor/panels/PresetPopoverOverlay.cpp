#include "editor/panels/PresetPopoverOverlay.h"

PresetPopoverOverlay::PresetPopoverOverlay (TamsioProcessor& processor,
                                            std::function<void (const juce::String&)> onPresetChosenToCall,
                                            std::function<void()> onSaveRequestedToCall,
                                            std::function<void()> onCloseToCall)
    : onPresetChosen (std::move (onPresetChosenToCall)),
      onSaveRequested (std::move (onSaveRequestedToCall)),
      onClose (std::move (onCloseToCall)),
      processorRef (processor)
{
}

PresetPopoverOverlay::~PresetPopoverOverlay() = default;

void PresetPopoverOverlay::paint (juce::Graphics&) {}
