#include "editor/TamsioEditor.h"

void TamsioEditor::createPanels()
{
    presetOverlay = std::make_unique<PresetPopoverOverlay> (
        processorRef, [] (const juce::String&) {}, [] {}, [this] { closeAllOverlays(); });
    settingsOverlay = std::make_unique<SettingsPopoverOverlay> (
        [] (int, int) {}, [] {}, [] {}, [] {}, [] {}, [this] { checkForUpdatesRequested(); },
        [this] { closeAllOverlays(); });
    aboutOverlay = std::make_unique<AboutPopoverOverlay> ([this] { closeAllOverlays(); });
    updateOverlay = std::make_unique<UpdateModalOverlay> ([this] { closeAllOverlays(); });

    for (juce::Component* panel : { static_cast<juce::Component*> (presetOverlay.get()),
                                    static_cast<juce::Component*> (settingsOverlay.get()),
                                    static_cast<juce::Component*> (aboutOverlay.get()),
                                    static_cast<juce::Component*> (updateOverlay.get()) })
        addChildComponent (panel);
}

void TamsioEditor::closeAllOverlays()
{
    for (juce::Component* panel : { static_cast<juce::Component*> (presetOverlay.get()),
                                    static_cast<juce::Component*> (settingsOverlay.get()),
                                    static_cast<juce::Component*> (aboutOverlay.get()),
                                    static_cast<juce::Component*> (updateOverlay.get()) })
        if (panel != nullptr)
            panel->setVisible (false);
}

void TamsioEditor::stepPreset (int direction)
{
    juce::ignoreUnused (direction);
}

void TamsioEditor::showSaveUserPresetDialog() {}
