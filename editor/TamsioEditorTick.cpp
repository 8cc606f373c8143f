/*
 * Refreshes the editor from a timer: a tick takes one snapshot of the processor's readings,
 * derives from it which modules count as lit, and hands both to a chain of update steps that set
 * texts, colours, meters and enabled states. While the editor is in a window but not on screen,
 * that chain is replaced by a short path that only keeps time-dependent readings moving and notes
 * that frames were missed. Smoothed meter values, held peak and the last drawn backing state
 * persist between ticks; the rest is worked out anew. Either path advances the meter ballistics
 * exactly once, so meter motion keeps the timer's pace whether or not the editor is seen.
 */
#include "editor/TamsioEditor.h"

#include "editor/MeterBallistics.h"
#include "editor/ScreenVisibility.h"
#include "editor/ReadoutText.h"
#include "editor/controls/Palette.h"
#include "editor/controls/PresetAccentColour.h"

#include <utility>

namespace
{
    // Output loudness must be strictly above this for the spec checklist to be told that a signal
    // is present: -44.9 counts, -45.0 does not.
    constexpr float signalPresentDb = -45.0f;
    constexpr std::uint32_t overRed = 0xffef4444;

    juce::Colour colourOf (std::uint32_t argb)
    {
        return juce::Colour (argb);
    }

    // A module's readout is drawn in its colour while the module is lit, dim otherwise.
    juce::Colour litOrDim (bool lit, std::uint32_t litColour)
    {
        return colourOf (lit ? litColour : Palette::dim);
    }

    // Sets text without notifying, so a refresh from the timer never reaches the label's listeners
    // as if the user had edited it.
    void showText (juce::Label& label, const juce::String& text, juce::Colour colour)
    {
        label.setText (text, juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, colour);
    }

    // The pointers are used unchecked, so pass only components that exist; the de-ess pad, which
    // may be null, is handled separately by the caller.
    void enableAll (std::initializer_list<juce::Component*> components, bool enabled)
    {
        for (auto* component : components)
            component->setEnabled (enabled);
    }

    // A gain-reduction bar shows 0..full scale.
    float barValue (float reductionDb, float fullScaleDb) noexcept
    {
        // With a full scale of 12, a reduction of -1 gives 0, 5 gives 5 and 20 gives 12. Only the
        // bar is limited; the text beside it gets the unclamped value.
        return reductionDb < 0.0f ? 0.0f : std::min (fullScaleDb, reductionDb);
    }
}

void TamsioEditor::timerCallback()
{
    // The host may also move the input focus into the editor's window itself,
    // as some do when their own window is activated, with no click to follow.
    if (hostKeyboardFocus != nullptr)
        hostKeyboardFocus->settle();

    // A true result ends the tick here: no readings are taken and no meter advances until a later
    // tick.
    if (restoreSizeStep())
        return;

    // Runs before the snapshot, so the readings below already reflect what it changed, and before
    // the visibility test, so it also happens while the editor is hidden.
    processorRef.finishLearningOffAudioThread();
    const auto readings = readProcessor();
    const auto lit = litModules (readings);

    // An editor in no window yet (as while it is built) reaches no screen
    // with its repaints, so it ticks in full and opens with current texts.
    const bool inWindow = getPeer() != nullptr;
    if (inWindow && ! ScreenVisibility::isOnScreen (*this))
    {
        // The backing state is not compared or stored on this path; the missed-frames flag stands
        // in for it.
        keepReadingsOffScreen (readings, lit);
        return;
    }

    waveformView.setActive (readings.masterOn);
    waveformView.pullFromProcessor();
    updateHeaderAndHoverTip();
    updateEnabling (lit);
    updateHero (readings);
    updateDeClick (readings, lit);
    updateDenoise (readings, lit);
    updateToneEq();
    updateLevel (readings, lit);
    updateDeEss (readings, lit);
    updatePauseCleanup (readings, lit);
    updateOutput (readings, lit);

    // Every control and view above repaints itself only where what it shows
    // changed; what the editor draws behind them is compared here.
    auto backing = backingState();
    // Reads and clears the flag in one step. After skipped ticks the stored backing state is out
    // of date and the views were not updated, so the first visible tick repaints everything
    // instead of comparing.
    if (std::exchange (missedFrames, false))
        repaint (0, 0, getWidth(), getHeight());
    else
        repaintChangedBacking (backing);
    // Stored only after the comparison above, which needs the previous tick's state; the local is
    // not used again.
    tickedBacking = std::move (backing);
}

// Stands in for the update chain on a hidden tick. It must cover whatever would be lost or stall
// if skipped: waveform records, click events and the ballistics. Anything new that accumulates
// from tick to tick needs a step here as well as in its update method.
void TamsioEditor::keepReadingsOffScreen (const TickReadings& readings, const LitModules& lit)
{
    waveformView.takeRecords();
    clickSparkView.recordEvent (readings.meters.clickFlag, lit.declick);
    advanceBallistics (readings.meters);
    missedFrames = true;
}

void TamsioEditor::repaintChangedBacking (const BackingState& backing)
{
    // No value means the whole editor must be redrawn; an empty list means nothing changed and
    // leads to no repaint at all.
    const auto changed = backing.changedAreas (tickedBacking);
    if (! changed.has_value())
    {
        repaint (0, 0, getWidth(), getHeight());
        return;
    }
    for (const auto& area : *changed)
        repaint (area);
}

// Gathers the shared readings once per tick, so the steps that show the same value, such as output
// loudness in the hero and on the level meter, agree with each other.
TamsioEditor::TickReadings TamsioEditor::readProcessor()
{
    TickReadings readings;
    readings.masterOn = masterButton.getToggleState();
    readings.meters = processorRef.readMeterReadings();
    readings.learnState = static_cast<NoiseLearnState> (processorRef.noiseLearnState.load());
    readings.levelMode = choiceIndex ("levelMode", 1);
    // If the parameter is not found, the ceiling keeps the default given by TickReadings.
    if (auto* ceiling = processorRef.valueTreeState.getRawParameterValue ("ceiling"))
        readings.ceilingDb = ceiling->load();
    return readings;
}

// A module is lit only when the master button and its own title button are both on; with the
// master off nothing is lit, whatever the titles say.
TamsioEditor::LitModules TamsioEditor::litModules (const TickReadings& readings) const
{
    const bool m = readings.masterOn;
    LitModules lit;
    lit.declick = m && declickTitle.getToggleState();
    // Learning lights this module even with its title off, so its depth slider and views stay
    // active during a capture. The master still wins: learning with the master off leaves it
    // unlit.
    lit.denoise = m && (denoiseTitle.getToggleState() || readings.learnState == NoiseLearnState::Learning);
    lit.eq = m && eqTitle.getToggleState();
    lit.level = m && levelTitle.getToggleState();
    lit.deess = m && deessTitle.getToggleState();
    lit.gate = m && gateTitle.getToggleState();
    lit.output = m && outputTitle.getToggleState();
    return lit;
}

// The raw value is a float, so it is rounded rather than truncated: 1.9999 gives 2, not 1.
int TamsioEditor::choiceIndex (const char* parameterId, int valueWhenMissing) const
{
    if (auto* value = processorRef.valueTreeState.getRawParameterValue (parameterId))
        return juce::roundToInt (value->load());
    return valueWhenMissing;
}

// The preset trigger, undo and redo, and the hover tip, which follows the
// mouse unless tips are off or a popover covers the editor.
void TamsioEditor::updateHeaderAndHoverTip()
{
    const auto& presetName = processorRef.currentPresetName;
    presetTrigger.setLabel (presetName, presetAccentColour (presetName));
    undoButton.setEnabled (processorRef.undoManager.canUndo());
    redoButton.setEnabled (processorRef.undoManager.canRedo());

    // A panel pointer may be null, which counts as not covering.
    const auto covers = [] (const auto& panel) { return panel != nullptr && panel->isVisible(); };
    const bool tipsShown = processorRef.showTooltips
                        && ! covers (presetOverlay) && ! covers (settingsOverlay) && ! covers (aboutOverlay);
    tooltipOverlay.updateForMouse (tipsShown ? this : nullptr, getMouseXYRelative());
}

// Follows the lit state rather than the title buttons alone, so switching the master off disables
// these controls too. The title buttons and the capture button are left out and are not disabled
// here.
void TamsioEditor::updateEnabling (const LitModules& lit)
{
    enableAll ({ &declickSensSlider, &declickReduceSlider, &declickHfSlider, &declickListenButton }, lit.declick);
    denoiseDepthSlider.setEnabled (lit.denoise);
    enableAll ({ &eqCleanButton, &eqDeMudButton, &eqPresenceButton, &eqAirButton,
                 &eqHpfSlider, &eqDeMudSlider, &eqPresenceSlider, &eqAirSlider }, lit.eq);
    eqCurveView.setActive (lit.eq);
    enableAll ({ &acxButton, &podcastButton, &commercialButton, &promoButton,
                 &targetSlider, &densitySlider, &attackSlider, &releaseSlider }, lit.level);
    enableAll ({ &gateThresholdSlider, &gateRangeSlider, &gateReleaseSlider }, lit.gate);
    enableAll ({ &maleButton, &femaleButton, &deessAmountSlider, &deessFreqSlider, &deessWidthSlider,
                 &deessListenButton }, lit.deess);
    if (deEssPad != nullptr)
        deEssPad->setActive (lit.deess);
    enableAll ({ &ceilingSlider, &trimSlider, &autoSpeedButton, &fastSpeedButton, &smoothSpeedButton,
                 &monoButton }, lit.output);
}

void TamsioEditor::updateHero (const TickReadings& readings)
{
    const auto& meters = readings.meters;
    const auto loudnessSuffix = ReadoutText::loudnessSuffix (readings.levelMode);
    const auto levelColour = colourOf (readings.masterOn ? Palette::white : Palette::grey);

    inValue.setText (ReadoutText::formatDbText (meters.inputLoudnessDb, loudnessSuffix), juce::dontSendNotification);
    showText (outValue, ReadoutText::formatDbText (meters.outputLoudnessDb, loudnessSuffix), levelColour);
    // Red wins over the master state: 0.1 shows red even with the master off, while exactly 0.0
    // keeps the normal colour.
    showText (truePeakValue, ReadoutText::formatDbText (meters.truePeakDb, " dBTP"),
              meters.truePeakDb > 0.0f ? colourOf (overRed) : levelColour);
    showText (floorValue, ReadoutText::formatDbText (meters.noiseFloorDb, " dB"), levelColour);

    // The master state is tested first, so a failed spec never colours the pill while the master
    // is off.
    const auto pillColour = ! readings.masterOn ? Palette::grey : (meters.specPass ? Palette::white : Palette::textOff);
    showText (statusPill, ReadoutText::statusPillText (readings.masterOn, meters.specPass, readings.levelMode),
              colourOf (pillColour));
}

void TamsioEditor::updateDeClick (const TickReadings& readings, const LitModules& lit)
{
    clickSparkView.pushEvent (readings.meters.clickFlag, lit.declick);
    showText (clicksLabel, ReadoutText::clicksText (readings.meters.clickCount),
              colourOf (lit.declick ? Palette::textOff : Palette::dim));
}

void TamsioEditor::updateDenoise (const TickReadings& readings, const LitModules& lit)
{
    const bool learning = readings.learnState == NoiseLearnState::Learning;
    const bool hasProfile = readings.meters.hasNoiseProfile;

    // Mirrors the learn state without notifying; otherwise this refresh would set off the button's
    // own click handling.
    captureButton.setToggleState (learning, juce::dontSendNotification);
    captureButton.setButtonText (ReadoutText::captureButtonText (learning, processorRef.learnSeconds.load(), hasProfile));
    const auto status = ReadoutText::captureStatus (readings.learnState, processorRef.learnPeakDb.load(), hasProfile,
                                                    processorRef.profileNoiseDb.load());
    showText (denoiseStatusLabel, status.text, status.colour);

    // The copy is made under the lock and the braces release it before the view is touched,
    // keeping the hold short for other users of the spin lock. The source must not hold more than
    // numBands values, since the copy runs to its end; unfilled bands stay zero.
    std::array<float, NoiseProfileView::numBands> bands {};
    {
        const juce::SpinLock::ScopedLockType hold (processorRef.profileDisplayLock);
        std::copy (processorRef.profileDisplay.begin(), processorRef.profileDisplay.end(), bands.begin());
    }
    noiseProfileView.setBands (bands);
    noiseProfileView.setHasProfile (hasProfile);
    noiseProfileView.setActive (lit.denoise);
    noiseProfileView.setLearning (learning);

    showText (denoiseReductionLabel, ReadoutText::reductionText (readings.meters.denoiseReductionDb, " dB"),
              litOrDim (lit.denoise, Palette::violetLight));
}

void TamsioEditor::updateToneEq()
{
    eqCurveView.syncFromParameters();
}

void TamsioEditor::updateLevel (const TickReadings& readings, const LitModules& lit)
{
    const int k = readings.levelMode;
    const auto modeButtons = levelModeButtons();
    // At most one button is lit, the one whose position equals the mode; a mode beyond the list
    // lights none.
    for (int mode = 0; mode < static_cast<int> (modeButtons.size()); ++mode)
        modeButtons[static_cast<size_t> (mode)]->setToggleState (k == mode, juce::dontSendNotification);
    levelModeLabel.setText (ReadoutText::levelModeBaseText (k), juce::dontSendNotification);

    const auto& meters = readings.meters;
    lufsMeter.setValue (meters.outputLoudnessDb);
    lufsMeter.setTarget (static_cast<float> (targetSlider.getValue()));
    lufsMeter.setActive (lit.level);
    showText (levelReadout, ReadoutText::formatDbText (meters.outputLoudnessDb, ReadoutText::loudnessSuffix (k)),
              litOrDim (lit.level, Palette::violetLight));

    levelGrMeter.setValue (barValue (meters.levelGrDb, levelGrMeter.getMaxDb()));
    levelGrMeter.setActive (lit.level);
    showText (levelGrLabel, ReadoutText::reductionText (meters.levelGrDb, " dB GR"),
              colourOf (lit.level ? Palette::textOff : Palette::dim));
}

void TamsioEditor::updateDeEss (const TickReadings& readings, const LitModules& lit)
{
    // Without the parameter the whole step is skipped, including the pad's reduction value below.
    if (deessFreqParam == nullptr)
        return;

    // getValue gives the normalised 0 to 1 position, which the parameter's own range turns into
    // hertz.
    const float frequencyHz = deessFreqParam->convertFrom0to1 (deessFreqParam->getValue());
    maleButton.setToggleState (ReadoutText::lightsMaleVoice (frequencyHz), juce::dontSendNotification);
    femaleButton.setToggleState (ReadoutText::lightsFemaleVoice (frequencyHz), juce::dontSendNotification);
    showText (deessLabel, ReadoutText::deEssLabelText (frequencyHz, readings.meters.deEssGrDb, fineTuneMode),
              litOrDim (lit.deess, Palette::violetLight));

    if (deEssPad != nullptr)
    {
        deEssPad->setGrDb (readings.meters.deEssGrDb);
        deEssPad->followParameters();
    }
}

void TamsioEditor::updatePauseCleanup (const TickReadings& readings, const LitModules& lit)
{
    showText (gateLabel, ReadoutText::reductionText (readings.meters.pauseGrDb, " dB"),
              litOrDim (lit.gate, Palette::violetLight));
}

// Each call moves the displayed peak, the held peak and the limiter reduction on by one tick. Call
// it once per tick: a second call would make the meters move and the hold run out too fast.
void TamsioEditor::advanceBallistics (const MeterSnapshot& meters)
{
    outputPeakDisplayDb = MeterBallistics::nextDisplayPeak (outputPeakDisplayDb, meters.truePeakDb);
    MeterBallistics::holdPeak (meters.truePeakDb, heldPeakDb, peakHoldTicks);
    limiterGrDisplayDb = MeterBallistics::nextLimiterReduction (limiterGrDisplayDb, meters.limiterGrDb);
}

void TamsioEditor::updateOutput (const TickReadings& readings, const LitModules& lit)
{
    const auto& meters = readings.meters;
    // Must come before the setters below, or the meters would show the previous tick's values.
    advanceBallistics (meters);

    outputMeter.setDisplayDb (outputPeakDisplayDb);
    outputMeter.setHeldPeakDb (heldPeakDb);
    outputMeter.setCeilingDb (readings.ceilingDb);
    outputMeter.setActive (lit.output);

    showText (ceilingReadout, ReadoutText::oneDecimal (readings.ceilingDb) + " dBTP",
              litOrDim (lit.output, Palette::violetLight));
    // Red follows the held peak, so it lasts as long as the hold does, whereas the hero's true
    // peak turns red only for the current reading.
    showText (peakReadout, ReadoutText::peakReadoutText (heldPeakDb, fineTuneMode),
              litOrDim (lit.output, heldPeakDb > 0.0f ? overRed : Palette::text));

    // Bar and text both use the smoothed reduction, so they move together; the level module shows
    // its raw reading instead.
    limiterGrMeter.setValue (barValue (limiterGrDisplayDb, limiterGrMeter.getMaxDb()));
    limiterGrMeter.setActive (lit.output);
    showText (limiterGrReadout, ReadoutText::reductionText (limiterGrDisplayDb, " dB"),
              litOrDim (lit.output, Palette::violetLight));

    specChecklist.updateChecks (readings.levelMode, meters.outputLoudnessDb, static_cast<float> (targetSlider.getValue()),
                                meters.truePeakDb, readings.ceilingDb, meters.noiseFloorDb,
                                meters.outputLoudnessDb > signalPresentDb, readings.masterOn);

    // A missing parameter counts as 0 and lights the first speed button.
    const int speed = choiceIndex ("limiterSpeed", 0);
    const auto speedButtons = limiterSpeedButtons();
    for (int j = 0; j < static_cast<int> (speedButtons.size()); ++j)
        speedButtons[static_cast<size_t> (j)]->setToggleState (speed == j, juce::dontSendNotification);
}
