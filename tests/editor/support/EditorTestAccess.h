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

    static juce::Component* aboutOverlay (TamsioEditor& editor) { return editor.aboutOverlay.get(); }
    static void closeAllOverlays (TamsioEditor& editor) { editor.closeAllOverlays(); }

    static juce::Point<int> wantedSize (const TamsioEditor& editor) { return { editor.wantedWidth, editor.wantedHeight }; }
    static bool restorePending (const TamsioEditor& editor) { return editor.restorePending; }
    static int restoreAttempts (const TamsioEditor& editor) { return editor.restoreAttempts; }
};
