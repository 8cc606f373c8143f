/*
 * Gives tests direct reach into a live TamsioEditor: it reads and writes the editor's own members
 * and calls its handlers, and holds no state itself. A test starts with the base-class reference
 * JUCE hands out, turns it into a TamsioEditor& with of(), and passes that to the accessors. The
 * handlers run straight away on the calling thread, with no mouse input or button state in
 * between. References and pointers obtained here point into the editor, so they must not be used
 * after it is destroyed.
 */
#pragma once

#include "editor/TamsioEditor.h"

// What the editor tests read and do inside a TamsioEditor that no host can
// reach; the editor names this struct its friend. Add accessors here rather
// than declaring another struct of the same name.
struct EditorTestAccess
{
    // Casting to a reference makes a wrong editor type throw std::bad_cast at once, so later
    // accessors never work on an object of another class.
    static TamsioEditor& of (juce::AudioProcessorEditor& editor) { return dynamic_cast<TamsioEditor&> (editor); }

    // Runs one refresh tick now.
    static void tick (TamsioEditor& editor) { editor.timerCallback(); }

    // Returns a copy, so read it again after toggleFineTuneMode rather than keeping the earlier
    // answer.
    static bool fineTuneMode (const TamsioEditor& editor) { return editor.fineTuneMode; }
    static juce::TextButton& fineTuneButton (TamsioEditor& editor) { return editor.fineTuneButton; }
    static void toggleFineTuneMode (TamsioEditor& editor) { editor.toggleFineTuneMode(); }

    // The editor keeps ownership and the pointer is null while it holds no overlay. Fetch it again
    // after anything that may open or close overlays.
    static AboutPopoverOverlay* aboutOverlay (TamsioEditor& editor) { return editor.aboutOverlay.get(); }
    static void closeAllOverlays (TamsioEditor& editor) { editor.closeAllOverlays(); }
    static void checkForUpdatesRequested (TamsioEditor& editor) { editor.checkForUpdatesRequested(); }

    // Packs the two members into one value for a single comparison: x is the width and y the
    // height, so a wanted 1140 x 652 reads as { 1140, 652 }. To change them, use the wantedWidth
    // and wantedHeight accessors below, which return references.
    static juce::Point<int> wantedSize (const TamsioEditor& editor) { return { editor.wantedWidth, editor.wantedHeight }; }
    static bool restorePending (const TamsioEditor& editor) { return editor.restorePending; }
    // Asks the editor's own method at the moment of the call, while restorePending only reads a
    // stored flag, so the two are separate questions.
    static bool restoreWindowOpen (const TamsioEditor& editor) { return editor.restoreWindowOpen(); }
    static int restoreAttempts (const TamsioEditor& editor) { return editor.restoreAttempts; }

    // Disarms the opening size restore, so a test may set any size.
    static juce::Rectangle<int> layoutArea (const TamsioEditor& editor) { return editor.layoutArea; }
    // Needs no editor, so a test can work out the area for any size without opening or resizing a
    // window, then compare it with the layoutArea a real editor holds.
    static juce::Rectangle<int> layoutAreaWithin (int width, int height) { return TamsioEditor::layoutAreaWithin (width, height); }
    // Clears the flag and the deadline together so that neither is left over from opening. The
    // wanted size and the attempt count keep their values, so a test can still read them
    // afterwards.
    static void releaseSize (TamsioEditor& editor)
    {
        editor.restorePending = false;
        editor.restoreDeadlineMs = 0;
    }

    // What the editor draws behind its children, drawn anew rather than
    // copied from its backing image.
    static void paintBackingDirectly (TamsioEditor& editor, juce::Graphics& g) { editor.paintBacking (g); }
    // Where the children cover the backing, which a whole paint leaves undrawn.
    static juce::RectangleList<int> coveredParts (TamsioEditor& editor) { return editor.coveredParts (editor.getLocalBounds()); }

    // The vector is returned by value and describes the layout at this moment; call again after a
    // resize or a change of mode.
    static std::vector<TamsioEditor::CoveredBox> coveredBoxes (TamsioEditor& editor) { return editor.coveredBoxes(); }
    // Refers to the editor's constant instead of repeating its number, so tests follow a change to
    // it without an edit here.
    static constexpr int coveredCornerRadius = TamsioEditor::coveredCornerRadius;

    // One accessor per member, named after it.
#define TAMSIO_EDITOR_MEMBER(name) \
    static auto& name (TamsioEditor& editor) { return editor.name; }

    // Each line expands to a static function named after the member: masterButton becomes one that
    // returns editor.masterButton. The auto& return type keeps the member's exact type and refers
    // to the member itself, so assigning through it changes the editor, and a smart pointer member
    // comes back as the smart pointer, not its target. Renaming a member in the editor stops the
    // build until its line here is renamed too.
    TAMSIO_EDITOR_MEMBER (masterButton)
    TAMSIO_EDITOR_MEMBER (monoButton)
    TAMSIO_EDITOR_MEMBER (prevPresetButton)
    TAMSIO_EDITOR_MEMBER (nextPresetButton)
    TAMSIO_EDITOR_MEMBER (presetTrigger)
    TAMSIO_EDITOR_MEMBER (undoButton)
    TAMSIO_EDITOR_MEMBER (redoButton)
    TAMSIO_EDITOR_MEMBER (settingsButton)
    TAMSIO_EDITOR_MEMBER (presetOverlay)
    TAMSIO_EDITOR_MEMBER (settingsOverlay)
    TAMSIO_EDITOR_MEMBER (updateOverlay)
    TAMSIO_EDITOR_MEMBER (waveformView)
    TAMSIO_EDITOR_MEMBER (inCaption)
    TAMSIO_EDITOR_MEMBER (inValue)
    TAMSIO_EDITOR_MEMBER (outCaption)
    TAMSIO_EDITOR_MEMBER (outValue)
    TAMSIO_EDITOR_MEMBER (truePeakCaption)
    TAMSIO_EDITOR_MEMBER (truePeakValue)
    TAMSIO_EDITOR_MEMBER (floorCaption)
    TAMSIO_EDITOR_MEMBER (floorValue)
    TAMSIO_EDITOR_MEMBER (statusPill)
    TAMSIO_EDITOR_MEMBER (declickTitle)
    TAMSIO_EDITOR_MEMBER (clickSparkView)
    TAMSIO_EDITOR_MEMBER (declickSensSlider)
    TAMSIO_EDITOR_MEMBER (declickReduceSlider)
    TAMSIO_EDITOR_MEMBER (declickHfSlider)
    TAMSIO_EDITOR_MEMBER (clicksLabel)
    TAMSIO_EDITOR_MEMBER (declickListenButton)
    TAMSIO_EDITOR_MEMBER (denoiseTitle)
    TAMSIO_EDITOR_MEMBER (captureButton)
    TAMSIO_EDITOR_MEMBER (denoiseStatusLabel)
    TAMSIO_EDITOR_MEMBER (noiseProfileView)
    TAMSIO_EDITOR_MEMBER (saveNoiseButton)
    TAMSIO_EDITOR_MEMBER (loadNoiseButton)
    TAMSIO_EDITOR_MEMBER (denoiseDepthSlider)
    TAMSIO_EDITOR_MEMBER (denoiseReductionLabel)
    TAMSIO_EDITOR_MEMBER (eqTitle)
    TAMSIO_EDITOR_MEMBER (eqCurveView)
    TAMSIO_EDITOR_MEMBER (eqCleanButton)
    TAMSIO_EDITOR_MEMBER (eqDeMudButton)
    TAMSIO_EDITOR_MEMBER (eqPresenceButton)
    TAMSIO_EDITOR_MEMBER (eqAirButton)
    TAMSIO_EDITOR_MEMBER (eqHpfSlider)
    TAMSIO_EDITOR_MEMBER (eqDeMudSlider)
    TAMSIO_EDITOR_MEMBER (eqPresenceSlider)
    TAMSIO_EDITOR_MEMBER (eqAirSlider)
    TAMSIO_EDITOR_MEMBER (resetCurveButton)
    TAMSIO_EDITOR_MEMBER (levelTitle)
    TAMSIO_EDITOR_MEMBER (acxButton)
    TAMSIO_EDITOR_MEMBER (podcastButton)
    TAMSIO_EDITOR_MEMBER (commercialButton)
    TAMSIO_EDITOR_MEMBER (promoButton)
    TAMSIO_EDITOR_MEMBER (lufsMeter)
    TAMSIO_EDITOR_MEMBER (levelReadout)
    TAMSIO_EDITOR_MEMBER (levelGrMeter)
    TAMSIO_EDITOR_MEMBER (levelGrLabel)
    TAMSIO_EDITOR_MEMBER (levelModeLabel)
    TAMSIO_EDITOR_MEMBER (targetSlider)
    TAMSIO_EDITOR_MEMBER (densitySlider)
    TAMSIO_EDITOR_MEMBER (attackSlider)
    TAMSIO_EDITOR_MEMBER (releaseSlider)
    TAMSIO_EDITOR_MEMBER (deessTitle)
    TAMSIO_EDITOR_MEMBER (maleButton)
    TAMSIO_EDITOR_MEMBER (femaleButton)
    TAMSIO_EDITOR_MEMBER (deessListenButton)
    TAMSIO_EDITOR_MEMBER (deEssPad)
    TAMSIO_EDITOR_MEMBER (deessAmountSlider)
    TAMSIO_EDITOR_MEMBER (deessFreqSlider)
    TAMSIO_EDITOR_MEMBER (deessWidthSlider)
    TAMSIO_EDITOR_MEMBER (deessLabel)
    TAMSIO_EDITOR_MEMBER (gateTitle)
    TAMSIO_EDITOR_MEMBER (gateThresholdSlider)
    TAMSIO_EDITOR_MEMBER (gateRangeSlider)
    TAMSIO_EDITOR_MEMBER (gateReleaseSlider)
    TAMSIO_EDITOR_MEMBER (gateLabel)
    TAMSIO_EDITOR_MEMBER (outputTitle)
    TAMSIO_EDITOR_MEMBER (ceilingSlider)
    TAMSIO_EDITOR_MEMBER (trimSlider)
    TAMSIO_EDITOR_MEMBER (ceilingCaption)
    TAMSIO_EDITOR_MEMBER (peakCaption)
    TAMSIO_EDITOR_MEMBER (ceilingReadout)
    TAMSIO_EDITOR_MEMBER (peakReadout)
    TAMSIO_EDITOR_MEMBER (releaseSpeedCaption)
    TAMSIO_EDITOR_MEMBER (limiterGrCaption)
    TAMSIO_EDITOR_MEMBER (limiterGrReadout)
    TAMSIO_EDITOR_MEMBER (autoSpeedButton)
    TAMSIO_EDITOR_MEMBER (fastSpeedButton)
    TAMSIO_EDITOR_MEMBER (smoothSpeedButton)
    TAMSIO_EDITOR_MEMBER (outputMeter)
    TAMSIO_EDITOR_MEMBER (limiterGrMeter)
    TAMSIO_EDITOR_MEMBER (specChecklist)
    TAMSIO_EDITOR_MEMBER (fineTuneHint)
    TAMSIO_EDITOR_MEMBER (heroArea)
    TAMSIO_EDITOR_MEMBER (cardAreas)
    TAMSIO_EDITOR_MEMBER (presetBlockArea)
    TAMSIO_EDITOR_MEMBER (tooltipOverlay)
    TAMSIO_EDITOR_MEMBER (outputPeakDisplayDb)
    TAMSIO_EDITOR_MEMBER (heldPeakDb)
    TAMSIO_EDITOR_MEMBER (limiterGrDisplayDb)
    TAMSIO_EDITOR_MEMBER (peakHoldTicks)
    TAMSIO_EDITOR_MEMBER (wantedWidth)
    TAMSIO_EDITOR_MEMBER (wantedHeight)
    TAMSIO_EDITOR_MEMBER (restoreDeadlineMs)
    TAMSIO_EDITOR_MEMBER (lastResizeMs)

#undef TAMSIO_EDITOR_MEMBER

    // Header and panel actions, in-editor dialogs and the system opener.
    static juce::Rectangle<int> logoArea (const TamsioEditor& editor) { return editor.logoArea; }
    static void windowSizeChosen (TamsioEditor& editor, int width, int height) { editor.windowSizeChosen (width, height); }
    // Borrowed from the editor, and null when no dialog is held. Do not delete it, and fetch it
    // again once a dialog has been answered or replaced.
    static EditorDialog* activeDialog (TamsioEditor& editor) { return editor.activeDialog.get(); }
    // The editor takes ownership. A test that wants to inspect its own launcher later must keep a
    // raw pointer before moving it in, and may use that only while the editor still holds the
    // launcher.
    static void replaceUrlLauncher (TamsioEditor& editor, std::unique_ptr<UrlLauncher> launcher)
    {
        editor.urlLauncher = std::move (launcher);
    }
    // The editor stores the factory and may call it at any later time, so whatever it captures by
    // reference must stay alive as long. Install it before triggering the action that should use
    // it; each call hands over a dialog of its own.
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
    // Takes a frequency in hertz, unlike levelModeClicked and limiterSpeedClicked, which take an
    // integer choice.
    static void deEssVoiceClicked (TamsioEditor& editor, float frequencyHz) { editor.deEssVoiceClicked (frequencyHz); }
    static void limiterSpeedClicked (TamsioEditor& editor, int speed) { editor.limiterSpeedClicked (speed); }
};
