#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The settings card: window sizes, presets folder, reset, view, hover tips and
// the update check.
class SettingsPopoverOverlay : public juce::Component
{
public:
    SettingsPopoverOverlay (std::function<void (int, int)> onSizeChosenToCall,
                            std::function<void()> onOpenPresetsFolderToCall,
                            std::function<void()> onResetAllToCall,
                            std::function<void()> onToggleFineTuneModeToCall,
                            std::function<void()> onToggleHoverTipsToCall,
                            std::function<void()> onCheckForUpdatesToCall,
                            std::function<void()> onCloseToCall);
    ~SettingsPopoverOverlay() override;

    void showAt (juce::Rectangle<int> anchor, int editorWidth, bool fineTuneMode, bool showTooltips)
    {
        juce::ignoreUnused (anchor, editorWidth, fineTuneMode, showTooltips);
    }
    void paint (juce::Graphics& g) override;

    std::function<void (int, int)> onSizeChosen;
    std::function<void()> onOpenPresetsFolder;
    std::function<void()> onResetAll;
    std::function<void()> onToggleFineTuneMode;
    std::function<void()> onToggleHoverTips;
    std::function<void()> onCheckForUpdates;
    std::function<void()> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPopoverOverlay)
};
