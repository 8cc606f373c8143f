#pragma once

#include "editor/TamsioEditor.h"

// What the editor tests read and do inside a TamsioEditor that no host can
// reach; the editor names this struct its friend. Add accessors here rather
// than declaring another struct of the same name.
struct EditorTestAccess
{
    static TamsioEditor& of (juce::AudioProcessorEditor& editor) { return dynamic_cast<TamsioEditor&> (editor); }

    // Runs one refresh tick now.
    static void tick (TamsioEditor& editor) { editor.timerCallback(); }

    static bool fineTuneMode (const TamsioEditor& editor) { return editor.fineTuneMode; }
    static juce::TextButton& fineTuneButton (TamsioEditor& editor) { return editor.fineTuneButton; }
    static void toggleFineTuneMode (TamsioEditor& editor) { editor.toggleFineTuneMode(); }

    static AboutPopoverOverlay* aboutOverlay (TamsioEditor& editor) { return editor.aboutOverlay.get(); }
    static void closeAllOverlays (TamsioEditor& editor) { editor.closeAllOverlays(); }

    static juce::Point<int> wantedSize (const TamsioEditor& editor) { return { editor.wantedWidth, editor.wantedHeight }; }
    static bool restorePending (const TamsioEditor& editor) { return editor.restorePending; }
    static int restoreAttempts (const TamsioEditor& editor) { return editor.restoreAttempts; }

    // Header buttons and panels.
    static IconButton& prevPresetButton (TamsioEditor& editor) { return editor.prevPresetButton; }
    static IconButton& nextPresetButton (TamsioEditor& editor) { return editor.nextPresetButton; }
    static PresetTriggerButton& presetTrigger (TamsioEditor& editor) { return editor.presetTrigger; }
    static IconButton& undoButton (TamsioEditor& editor) { return editor.undoButton; }
    static IconButton& redoButton (TamsioEditor& editor) { return editor.redoButton; }
    static IconButton& settingsButton (TamsioEditor& editor) { return editor.settingsButton; }
    static std::unique_ptr<PresetPopoverOverlay>& presetOverlay (TamsioEditor& editor) { return editor.presetOverlay; }
    static std::unique_ptr<SettingsPopoverOverlay>& settingsOverlay (TamsioEditor& editor) { return editor.settingsOverlay; }
    static juce::Rectangle<int> logoArea (const TamsioEditor& editor) { return editor.logoArea; }
    static void windowSizeChosen (TamsioEditor& editor, int width, int height) { editor.windowSizeChosen (width, height); }

    // In-editor dialogs and the system opener.
    static EditorDialog* activeDialog (TamsioEditor& editor) { return editor.activeDialog.get(); }
    static void replaceUrlLauncher (TamsioEditor& editor, std::unique_ptr<UrlLauncher> launcher)
    {
        editor.urlLauncher = std::move (launcher);
    }
    static void answerNoiseFileDialogsWith (
        TamsioEditor& editor, std::function<std::unique_ptr<NoiseFileDialog> (const juce::String&, const juce::File&)> factory)
    {
        editor.noiseFileDialogFactory = std::move (factory);
    }

    // Module card actions.
    static void captureClicked (TamsioEditor& editor) { editor.captureClicked(); }
    static void saveNoiseProfileClicked (TamsioEditor& editor) { editor.saveNoiseProfileClicked(); }
    static void loadNoiseProfileClicked (TamsioEditor& editor) { editor.loadNoiseProfileClicked(); }
    static void resetCurveClicked (TamsioEditor& editor) { editor.resetCurveClicked(); }
    static void levelModeClicked (TamsioEditor& editor, int mode) { editor.levelModeClicked (mode); }
    static void deEssVoiceClicked (TamsioEditor& editor, float frequencyHz) { editor.deEssVoiceClicked (frequencyHz); }
    static void limiterSpeedClicked (TamsioEditor& editor, int speed) { editor.limiterSpeedClicked (speed); }
};
