#include "editor/panels/SettingsPopoverOverlay.h"

SettingsPopoverOverlay::SettingsPopoverOverlay (std::function<void (int, int)> onSizeChosenToCall,
                                                std::function<void()> onOpenPresetsFolderToCall,
                                                std::function<void()> onResetAllToCall,
                                                std::function<void()> onToggleFineTuneModeToCall,
                                                std::function<void()> onToggleHoverTipsToCall,
                                                std::function<void()> onCheckForUpdatesToCall,
                                                std::function<void()> onCloseToCall)
    : onSizeChosen (std::move (onSizeChosenToCall)),
      onOpenPresetsFolder (std::move (onOpenPresetsFolderToCall)),
      onResetAll (std::move (onResetAllToCall)),
      onToggleFineTuneMode (std::move (onToggleFineTuneModeToCall)),
      onToggleHoverTips (std::move (onToggleHoverTipsToCall)),
      onCheckForUpdates (std::move (onCheckForUpdatesToCall)),
      onClose (std::move (onCloseToCall))
{
}

SettingsPopoverOverlay::~SettingsPopoverOverlay() = default;

void SettingsPopoverOverlay::paint (juce::Graphics&) {}
