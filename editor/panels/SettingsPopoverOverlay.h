#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The settings card under the header's gear: window sizes, the view mode,
// hover tips, the presets folder, the reset to INIT and the update check. It
// changes nothing itself; each button calls one of the editor's callbacks.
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

    // Refreshes the texts and highlights for the editor's current width, view
    // mode and hover-tips choice, and places the card under anchor (the gear,
    // in this overlay's coordinates, which cover the whole editor).
    void showAt (juce::Rectangle<int> anchor, int editorWidth, bool fineTuneMode, bool showTooltips);

    juce::Rectangle<int> getCardBounds() const noexcept { return cardBounds; }

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void (int, int)> onSizeChosen;
    std::function<void()> onOpenPresetsFolder;
    std::function<void()> onResetAll;
    std::function<void()> onToggleFineTuneMode;
    std::function<void()> onToggleHoverTips;
    std::function<void()> onCheckForUpdates;
    std::function<void()> onClose;

    juce::Rectangle<int> cardBounds;
    int shownEditorWidth = 1140;
    bool shownFineTuneMode = false;
    bool shownTooltips = true;

    juce::TextButton compactButton { "Compact" };
    juce::TextButton defaultButton { "Default" };
    juce::TextButton largeButton { "Large" };
    juce::TextButton studioButton { "Studio 4K" };
    juce::TextButton openFolderButton { "Open Presets Folder" };
    juce::TextButton resetAllButton { "Reset All to INIT" };
    juce::TextButton viewModeButton { "Switch to Fine-Tune Mode" };
    juce::TextButton hoverTipsButton { "Hover Tips: ON" };
    juce::TextButton checkUpdatesButton { "Check for Updates" };

private:
    void wire (juce::TextButton& button, std::function<void()> action, bool closesPanel);
    void chooseSize (int width, int height);
    static void call (const std::function<void()>& callback);

    void paintCaptions (juce::Graphics& g) const;
    void paintFooter (juce::Graphics& g) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPopoverOverlay)
};
