#pragma once

#include "editor/TamsioEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The editor's private members and handlers that editor tests reach directly.
struct EditorTestAccess
{
    static TamsioEditor& of (juce::AudioProcessorEditor& editor) { return dynamic_cast<TamsioEditor&> (editor); }

    // Header and panels.
    static IconButton& prevPresetButton (TamsioEditor& e) { return e.prevPresetButton; }
    static IconButton& nextPresetButton (TamsioEditor& e) { return e.nextPresetButton; }
    static PresetTriggerButton& presetTrigger (TamsioEditor& e) { return e.presetTrigger; }
    static IconButton& undoButton (TamsioEditor& e) { return e.undoButton; }
    static IconButton& redoButton (TamsioEditor& e) { return e.redoButton; }
    static IconButton& settingsButton (TamsioEditor& e) { return e.settingsButton; }
    static PresetPopoverOverlay* presetOverlay (TamsioEditor& e) { return e.presetOverlay.get(); }
    static SettingsPopoverOverlay* settingsOverlay (TamsioEditor& e) { return e.settingsOverlay.get(); }
    static AboutPopoverOverlay* aboutOverlay (TamsioEditor& e) { return e.aboutOverlay.get(); }
    static juce::Rectangle<int> logoArea (TamsioEditor& e) { return e.logoArea; }
    static bool fineTuneMode (TamsioEditor& e) { return e.fineTuneMode; }
    static void windowSizeChosen (TamsioEditor& e, int width, int height) { e.windowSizeChosen (width, height); }

    // Dialogs and the system opener.
    static EditorDialog* activeDialog (TamsioEditor& e) { return e.activeDialog.get(); }
    static void replaceUrlLauncher (TamsioEditor& e, std::unique_ptr<UrlLauncher> launcher) { e.urlLauncher = std::move (launcher); }
    static void answerNoiseFileDialogsWith (TamsioEditor& e,
                                            std::function<std::unique_ptr<NoiseFileDialog> (const juce::String&, const juce::File&)> factory)
    {
        e.noiseFileDialogFactory = std::move (factory);
    }

    // Module card actions.
    static void captureClicked (TamsioEditor& e) { e.captureClicked(); }
    static void saveNoiseProfileClicked (TamsioEditor& e) { e.saveNoiseProfileClicked(); }
    static void loadNoiseProfileClicked (TamsioEditor& e) { e.loadNoiseProfileClicked(); }
    static void resetCurveClicked (TamsioEditor& e) { e.resetCurveClicked(); }
    static void levelModeClicked (TamsioEditor& e, int mode) { e.levelModeClicked (mode); }
    static void deEssVoiceClicked (TamsioEditor& e, float hz) { e.deEssVoiceClicked (hz); }
    static void limiterSpeedClicked (TamsioEditor& e, int speed) { e.limiterSpeedClicked (speed); }
    static juce::TextButton& fineTuneButton (TamsioEditor& e) { return e.fineTuneButton; }
};
