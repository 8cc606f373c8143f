/*
 * Calls the editor's tick by hand and checks what it puts into labels, colours, enabled flags and
 * toggle states. A test writes meter readings or parameters straight into the processor, ticks,
 * then reads the controls through Access. The processor is thus the only input, and a change shows
 * once a tick has followed it. Readouts that hold or fall over time count ticks, not seconds, so
 * the number of ticks in a test is part of what it checks.
 */
#include "tests/editor/support/DisplayAvailability.h"
#include "tests/editor/support/EditorSnapshot.h"
#include "tests/editor/support/EditorTestAccess.h"
#include "tests/support/TestHelpers.h"

#include "editor/controls/Palette.h"
#include "editor/controls/PresetAccentColour.h"

#include <gtest/gtest.h>

namespace
{
    using Access = EditorTestAccess;
    // Opaque ARGB value expected on both peak readouts once the peak is above zero.
    const juce::Colour red (0xffef4444);

    // findColour falls back to the look and feel when the label has no colour of its own, so this
    // gives the colour in effect.
    juce::Colour textColour (juce::Label& label)
    {
        return label.findColour (juce::Label::textColourId);
    }

    // GoogleTest builds a new fixture for each test, so a held peak or a toggled view in one
    // editor does not carry over to the next test.
    class EditorTick : public ::testing::Test
    {
    protected:
        void SetUp() override { TAMSIO_SKIP_WITHOUT_DISPLAY(); }

        // The member open is constructed before this body runs, so editor() is already valid here.
        EditorTick() { Access::releaseSize (editor()); }

        TamsioEditor& editor() { return Access::of (open.editor()); }
        TamsioProcessor& processor() { return open.processor(); }
        MeterReadings& readings() { return processor().meterReadings; }

        // Takes the value in the parameter's own units, such as 7500 for a frequency in Hz. A
        // failed ASSERT returns from this helper only; the calling test carries on.
        void setParameter (const char* id, float value)
        {
            auto* parameter = processor().valueTreeState.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            // setValueNotifyingHost expects the normalised 0 to 1 value, hence the conversion.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        // Stands in for passing time: tick (44) advances holds and decays by 44 steps without
        // waiting.
        void tick (int times = 1)
        {
            for (int i = 0; i < times; ++i)
                Access::tick (editor());
        }

        testing_support::OpenEditor open;
    };
}

// The level mode picks the unit of the input, output and level readouts, while the true peak stays
// in dBTP and the floor in dB.
TEST_F (EditorTick, HeroReadoutsUseTheLoudnessUnitOfTheLevelMode)
{
    // The two values sit on either side of the -inf limit: -95.0 already reads as -inf, while
    // -94.99 is still a number and rounds to -95.0.
    readings().inputLoudnessDb = -95.0f;
    readings().outputLoudnessDb = -94.99f;
    readings().truePeakDb = -1.24f;
    readings().noiseFloorDb = -61.0f;

    setParameter ("levelMode", 1.0f);
    tick();
    EXPECT_EQ (Access::inValue (editor()).getText(), "-inf LUFS");
    EXPECT_EQ (Access::outValue (editor()).getText(), "-95.0 LUFS");
    EXPECT_EQ (Access::truePeakValue (editor()).getText(), "-1.2 dBTP");
    EXPECT_EQ (Access::floorValue (editor()).getText(), "-61.0 dB");
    // The level card repeats the output loudness, so it must show the same text as the hero value.
    EXPECT_EQ (Access::levelReadout (editor()).getText(), "-95.0 LUFS");

    // The readings stay as they were, so a changed text can only come from the mode.
    setParameter ("levelMode", 0.0f);
    tick();
    EXPECT_EQ (Access::inValue (editor()).getText(), "-inf dB");
    EXPECT_EQ (Access::outValue (editor()).getText(), "-95.0 dB");
    EXPECT_EQ (Access::levelReadout (editor()).getText(), "-95.0 dB");
    EXPECT_EQ (Access::levelModeLabel (editor()).getText(), "ACX BASE");
    EXPECT_TRUE (Access::acxButton (editor()).getToggleState());
    EXPECT_FALSE (Access::podcastButton (editor()).getToggleState());
}

// Follows one editor through pass, bypass and back, since the peak colour depends on both the
// bypass and the sign of the reading.
TEST_F (EditorTick, BypassGreysTheLevelsButATruePeakOverZeroStaysRed)
{
    // Taken before anything changes, as the reference for the check that bypass leaves the input
    // value alone.
    const auto inColour = textColour (Access::inValue (editor()));
    readings().truePeakDb = 0.3f;
    readings().specPass = true;
    tick();
    EXPECT_EQ (textColour (Access::outValue (editor())), juce::Colour (Palette::white));
    EXPECT_EQ (textColour (Access::truePeakValue (editor())), red);
    // The text has a character outside ASCII, so it must be built with fromUTF8. The test sets no
    // level mode, so the word PODCAST rests on the mode the editor opens with.
    EXPECT_EQ (Access::statusPill (editor()).getText(), juce::String::fromUTF8 ("\xe2\x9c\x93 PODCAST PASS"));
    EXPECT_EQ (textColour (Access::statusPill (editor())), juce::Colour (Palette::white));

    // specPass is still true here, so the pill shows that bypass takes precedence over a pass.
    setParameter ("masterActive", 0.0f);
    tick();
    EXPECT_EQ (Access::statusPill (editor()).getText(), "BYPASSED");
    EXPECT_EQ (textColour (Access::statusPill (editor())), juce::Colour (Palette::grey));
    EXPECT_EQ (textColour (Access::outValue (editor())), juce::Colour (Palette::grey));
    EXPECT_EQ (textColour (Access::floorValue (editor())), juce::Colour (Palette::grey));
    EXPECT_EQ (textColour (Access::truePeakValue (editor())), red);
    EXPECT_EQ (textColour (Access::inValue (editor())), inColour) << "the input keeps its colour";

    // Below zero the red no longer applies, and the peak turns grey like the other bypassed
    // levels.
    readings().truePeakDb = -3.0f;
    tick();
    EXPECT_EQ (textColour (Access::truePeakValue (editor())), juce::Colour (Palette::grey));

    // Active again but without a pass, the pill goes to its third state instead of returning to
    // the pass text.
    setParameter ("masterActive", 1.0f);
    readings().specPass = false;
    tick();
    EXPECT_EQ (Access::statusPill (editor()).getText(), "ANALYZING...");
    EXPECT_EQ (textColour (Access::statusPill (editor())), juce::Colour (Palette::textOff));
}

TEST_F (EditorTick, BypassDisablesEveryModuleControlAndTheMonoCheckButNotTitlesOrFileButtons)
{
    auto& e = editor();
    // With every module switched on, masterActive is the only thing left that can disable the
    // controls below.
    for (auto* id : { "declickOn", "denoiseOn", "eqOn", "auto", "gateOn", "deessOn", "outputOn" })
        setParameter (id, 1.0f);
    tick();

    // Held as base pointers so that sliders and buttons can share one loop; typeid on the
    // dereferenced pointer still names the real class in a failure.
    const std::vector<juce::Component*> moduleControls {
        &Access::declickSensSlider (e), &Access::declickReduceSlider (e), &Access::declickHfSlider (e),
        &Access::declickListenButton (e), &Access::denoiseDepthSlider (e),
        &Access::eqCleanButton (e), &Access::eqDeMudButton (e), &Access::eqPresenceButton (e), &Access::eqAirButton (e),
        &Access::eqHpfSlider (e), &Access::eqDeMudSlider (e), &Access::eqPresenceSlider (e), &Access::eqAirSlider (e),
        &Access::acxButton (e), &Access::podcastButton (e), &Access::commercialButton (e), &Access::promoButton (e),
        &Access::targetSlider (e), &Access::densitySlider (e), &Access::attackSlider (e), &Access::releaseSlider (e),
        &Access::gateThresholdSlider (e), &Access::gateRangeSlider (e), &Access::gateReleaseSlider (e),
        &Access::maleButton (e), &Access::femaleButton (e), &Access::deessAmountSlider (e), &Access::deessFreqSlider (e),
        &Access::deessWidthSlider (e), &Access::deessListenButton (e),
        &Access::ceilingSlider (e), &Access::trimSlider (e), &Access::autoSpeedButton (e), &Access::fastSpeedButton (e),
        &Access::smoothSpeedButton (e), &Access::monoButton (e),
    };
    // The master button has to stay usable during bypass, or a click could not end the bypass.
    const std::vector<juce::Component*> alwaysEnabled {
        &Access::masterButton (e), &Access::declickTitle (e), &Access::denoiseTitle (e), &Access::eqTitle (e),
        &Access::levelTitle (e), &Access::deessTitle (e), &Access::gateTitle (e), &Access::outputTitle (e),
        &Access::captureButton (e), &Access::saveNoiseButton (e), &Access::loadNoiseButton (e),
        &Access::resetCurveButton (e), &Access::fineTuneButton (e),
    };
    // Without this check, a control that was never enabled would pass the bypass check below.
    for (auto* control : moduleControls)
        EXPECT_TRUE (control->isEnabled()) << typeid (*control).name();

    setParameter ("masterActive", 0.0f);
    tick();
    for (auto* control : moduleControls)
        EXPECT_FALSE (control->isEnabled()) << typeid (*control).name();
    for (auto* control : alwaysEnabled)
        EXPECT_TRUE (control->isEnabled()) << typeid (*control).name();
    // These readouts are dimmed through their text colour; the test makes no claim about their
    // enabled flag.
    for (auto* label : { &Access::clicksLabel (e), &Access::denoiseReductionLabel (e), &Access::levelReadout (e),
                         &Access::levelGrLabel (e), &Access::deessLabel (e), &Access::gateLabel (e),
                         &Access::ceilingReadout (e), &Access::peakReadout (e), &Access::limiterGrReadout (e) })
        EXPECT_EQ (textColour (*label), juce::Colour (Palette::dim)) << label->getText();
    EXPECT_EQ (textColour (Access::denoiseStatusLabel (e)), juce::Colour (Palette::grey)) << "capture status unaffected";
}

// The counterpart to bypass: one module's switch must not reach the controls of its neighbours.
TEST_F (EditorTick, ASwitchedOffModuleDisablesOnlyItsOwnControls)
{
    auto& e = editor();
    for (auto* id : { "declickOn", "eqOn", "outputOn", "deessOn" })
        setParameter (id, 1.0f);
    // No tick lies between on and off, so the editor sees just the final state, with the other
    // three modules on.
    setParameter ("eqOn", 0.0f);
    tick();

    EXPECT_FALSE (Access::eqHpfSlider (e).isEnabled());
    EXPECT_FALSE (Access::eqAirButton (e).isEnabled());
    EXPECT_TRUE (Access::declickSensSlider (e).isEnabled());
    EXPECT_TRUE (Access::ceilingSlider (e).isEnabled());
    EXPECT_TRUE (Access::maleButton (e).isEnabled());

    // Only the output stage changes here, and the master button must outlast it.
    setParameter ("outputOn", 0.0f);
    tick();
    EXPECT_FALSE (Access::monoButton (e).isEnabled()) << "the mono check belongs to the output stage";
    EXPECT_TRUE (Access::masterButton (e).isEnabled());
}

TEST_F (EditorTick, ACaptureLightsTheDenoiseControlsAndCountsItsSeconds)
{
    auto& e = editor();
    // The module is switched off first, so that the capture alone can explain the controls
    // lighting up later.
    setParameter ("denoiseOn", 0.0f);
    tick();
    EXPECT_FALSE (Access::denoiseDepthSlider (e).isEnabled());
    EXPECT_EQ (Access::captureButton (e).getButtonText(), "CAPTURE NOISE");
    EXPECT_EQ (Access::denoiseStatusLabel (e).getText(), "No Profile");
    EXPECT_EQ (textColour (Access::denoiseReductionLabel (e)), juce::Colour (Palette::dim));

    processor().startNoiseLearning();
    // Seconds are shown with one decimal, so 1.64 reads as 1.6s.
    processor().learnSeconds = 1.64f;
    processor().learnPeakDb = -40.0f;
    tick();
    EXPECT_TRUE (Access::denoiseDepthSlider (e).isEnabled()) << "a running capture counts as the module on";
    EXPECT_TRUE (Access::captureButton (e).getToggleState());
    EXPECT_EQ (Access::captureButton (e).getButtonText(), "STOP (1.6s)");
    EXPECT_EQ (Access::denoiseStatusLabel (e).getText(), "Listening...");
    EXPECT_EQ (textColour (Access::denoiseStatusLabel (e)), juce::Colour (Palette::white));
    EXPECT_EQ (textColour (Access::denoiseReductionLabel (e)), juce::Colour (Palette::violetLight));

    // At -40 dB the capture reads as listening and at -10 dB as too loud, so the limit lies
    // somewhere between.
    processor().learnPeakDb = -10.0f;
    tick();
    EXPECT_EQ (Access::denoiseStatusLabel (e).getText(), "Too Loud!");
}

// Covers a stop request with no audio callback to take it, where the tick itself has to move the
// state on.
TEST_F (EditorTick, FinishesACaptureThatWasStoppedWhileNoAudioRuns)
{
    auto& e = editor();
    processor().startNoiseLearning();
    // A tick without a stop request leaves the capture running, as the next check confirms;
    // otherwise the final state would prove nothing about the stop.
    tick();
    ASSERT_EQ (processor().noiseLearnState.load(), static_cast<int> (NoiseLearnState::Learning));

    // A stop that the audio thread never took: the tick finishes it.
    processor().learnStopRequested = true;
    // One tick takes the state from Learning to NoAudio and also resets the button, so a retry can
    // start from there.
    tick();
    EXPECT_EQ (processor().noiseLearnState.load(), static_cast<int> (NoiseLearnState::NoAudio));
    EXPECT_FALSE (Access::captureButton (e).getToggleState());
    EXPECT_EQ (Access::captureButton (e).getButtonText(), "CAPTURE NOISE");
    EXPECT_EQ (Access::denoiseStatusLabel (e).getText(), "No Audio - Retry");
    EXPECT_EQ (textColour (Access::denoiseStatusLabel (e)), juce::Colour (Palette::amber));
}

TEST_F (EditorTick, AnInstalledProfileShowsItsLevel)
{
    // The flag, the level and the learn state are set by hand, which gives the editor a finished
    // profile without running a capture.
    readings().hasNoiseProfile = true;
    processor().profileNoiseDb = -62.5f;
    processor().noiseLearnState = static_cast<int> (NoiseLearnState::Learned);
    tick();
    EXPECT_EQ (Access::captureButton (editor()).getButtonText(), "RE-CAPTURE");
    // The level is shown without decimals, and the tie at -62.5 goes to -63, not to -62.
    EXPECT_EQ (Access::denoiseStatusLabel (editor()).getText(), "LEARNED (-63 dB)");
}

TEST_F (EditorTick, VoiceButtonsFollowTheDeEssFrequency)
{
    // The cases bracket the edges of each button's range. 5610 is 390 below 6000 and still lights
    // male, while 5590 is 410 below and does not; 7890 and 7910 do the same above 7500 for female.
    // 6800 lies between the ranges and lights neither.
    const struct { float hz; bool male; bool female; } cases[] = {
        { 6000.0f, true, false }, { 5610.0f, true, false }, { 5590.0f, false, false },
        { 7500.0f, false, true }, { 7890.0f, false, true }, { 7910.0f, false, false }, { 6800.0f, false, false },
    };
    for (const auto& c : cases)
    {
        setParameter ("deessFreq", c.hz);
        tick();
        EXPECT_EQ (Access::maleButton (editor()).getToggleState(), c.male) << c.hz;
        EXPECT_EQ (Access::femaleButton (editor()).getToggleState(), c.female) << c.hz;
    }
}

// The simple view has room for the reduction alone; the fine-tune view puts the frequency first
// and adds the reduction in brackets.
TEST_F (EditorTick, DeEssLabelNamesFrequencyAndReductionByView)
{
    setParameter ("deessFreq", 7500.0f);
    readings().deEssGrDb = 3.0f;
    tick();
    EXPECT_EQ (Access::deessLabel (editor()).getText(), "-3.0 dB");
    Access::toggleFineTuneMode (editor());
    tick();
    EXPECT_EQ (Access::deessLabel (editor()).getText(), "7.5 kHz (-3.0)");
    // A reduction of 0.2 dB is too small to show, so the brackets disappear, while 3.0 dB kept
    // them.
    readings().deEssGrDb = 0.2f;
    tick();
    EXPECT_EQ (Access::deessLabel (editor()).getText(), "7.5 kHz");
}

TEST_F (EditorTick, OutputPeakIsHeldThenFallsAndTheLimiterReadingFallsToZero)
{
    auto& e = editor();
    // One tick at -6 sets the held peak that the quieter reading below must not replace at once.
    readings().truePeakDb = -6.0f;
    tick();
    readings().truePeakDb = -12.0f;
    // The 44th tick is still inside the hold. The next one starts the fall at 0.4 dB a tick,
    // giving -6.4 and then -6.8.
    tick (44);
    EXPECT_EQ (Access::peakReadout (e).getText(), "-6.0 pk");
    tick();
    EXPECT_EQ (Access::peakReadout (e).getText(), "-6.4 pk");
    // Switching the view drops the pk suffix but keeps the held value, which goes on falling from
    // where it was.
    Access::toggleFineTuneMode (e);
    tick();
    EXPECT_EQ (Access::peakReadout (e).getText(), "-6.8");
    EXPECT_EQ (textColour (Access::peakReadout (e)), juce::Colour (Palette::text));

    readings().limiterGrDb = 3.0f;
    tick();
    EXPECT_EQ (Access::limiterGrReadout (e).getText(), "-3.0 dB");
    // The displayed reduction does not jump to zero: it drops by 0.35 in the first tick, from 3.0
    // to 2.65.
    readings().limiterGrDb = 0.0f;
    tick();
    EXPECT_FLOAT_EQ (Access::limiterGrDisplayDb (e), 2.65f);
    // At 0.35 a tick, 2.65 is used up in eight ticks, so 20 leave a margin. The exact comparison
    // below needs the value to stop at zero and not pass it.
    tick (20);
    EXPECT_EQ (Access::limiterGrDisplayDb (e), 0.0f);
    EXPECT_EQ (Access::limiterGrReadout (e).getText(), "0.0 dB") << "no reduction reads as zero, not as a negative zero";

    // A louder peak is taken over in a single tick; only the way down is slowed.
    readings().truePeakDb = 0.5f;
    tick();
    EXPECT_EQ (textColour (Access::peakReadout (e)), red);
    EXPECT_EQ (Access::peakReadout (e).getText(), "0.5");
}

TEST_F (EditorTick, ReadoutsOfTheModuleCards)
{
    auto& e = editor();
    // Reductions are stored as positive dB and shown with a minus sign. 4.25 lies exactly between
    // two steps and is expected as -4.2.
    readings().clickCount = 17;
    readings().levelGrDb = 4.25f;
    readings().pauseGrDb = 6.0f;
    readings().denoiseReductionDb = 8.8f;
    setParameter ("ceiling", -1.5f);
    // The speed is a choice index: 2 lights the smooth button, and the other two must go dark.
    setParameter ("limiterSpeed", 2.0f);
    tick();

    EXPECT_EQ (Access::clicksLabel (e).getText(), "17 CLICKS");
    EXPECT_EQ (Access::levelGrLabel (e).getText(), "-4.2 dB GR");
    EXPECT_EQ (Access::gateLabel (e).getText(), "-6.0 dB");
    EXPECT_EQ (Access::denoiseReductionLabel (e).getText(), "-8.8 dB");
    EXPECT_EQ (Access::ceilingReadout (e).getText(), "-1.5 dBTP");
    EXPECT_FALSE (Access::autoSpeedButton (e).getToggleState());
    EXPECT_FALSE (Access::fastSpeedButton (e).getToggleState());
    EXPECT_TRUE (Access::smoothSpeedButton (e).getToggleState());
}

TEST_F (EditorTick, UndoRedoAndThePresetTriggerFollowTheProcessor)
{
    auto& e = editor();
    // Empties whatever opening the editor left in the history, so both buttons have a known start.
    processor().undoManager.clearUndoHistory();
    tick();
    EXPECT_FALSE (Access::undoButton (e).isEnabled());
    EXPECT_FALSE (Access::redoButton (e).isEnabled());

    // Any undoable change will do, so a throwaway tree is used and no parameter is involved. The
    // new transaction makes it a separate step for undo() to take back.
    juce::ValueTree tree ("T");
    processor().undoManager.beginNewTransaction();
    tree.setProperty ("x", 1, &processor().undoManager);
    tick();
    EXPECT_TRUE (Access::undoButton (e).isEnabled());
    EXPECT_FALSE (Access::redoButton (e).isEnabled());
    processor().undoManager.undo();
    tick();
    EXPECT_FALSE (Access::undoButton (e).isEnabled());
    EXPECT_TRUE (Access::redoButton (e).isEnabled());

    // The name is set without loading a preset; the tick copies it to the trigger and derives the
    // accent colour from it.
    processor().currentPresetName = "Podcast Host";
    tick();
    EXPECT_EQ (Access::presetTrigger (e).label, "Podcast Host");
    EXPECT_EQ (Access::presetTrigger (e).labelColour, presetAccentColour ("Podcast Host"));
}
