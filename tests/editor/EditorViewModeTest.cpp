/*
 * Checks what the simple and fine-tune views show and how their controls behave. The fixture sorts
 * controls into three lists, fine-tune only, simple only and both, and expectVisibility compares
 * all three with one flag. Tests switch the view through the button or through Access, then look
 * at visibility, slider style, captures and cursors. The remaining tests cover resetting sliders
 * by mouse, buttons that toggle themselves, and tooltips.
 */
#include "tests/editor/support/ActionTestDoubles.h"
#include "tests/editor/support/DisplayAvailability.h"
#include "tests/editor/support/EditorSnapshot.h"
#include "tests/editor/support/EditorTestAccess.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using Access = EditorTestAccess;

    // The helper lists return raw pointers into the open editor, so they must not outlive the
    // member open.
    class EditorViewMode : public ::testing::Test
    {
    protected:
        void SetUp() override { TAMSIO_SKIP_WITHOUT_DISPLAY(); }

        TamsioEditor& editor() { return Access::of (open.editor()); }

        // A control belongs in exactly one of the three lists. Listed in two, it would face
        // contradictory checks in at least one view; a new control needs an entry here to be
        // covered at all.
        std::vector<juce::Component*> fineOnly()
        {
            auto& e = editor();
            return { &Access::declickReduceSlider (e), &Access::declickHfSlider (e), &Access::declickListenButton (e),
                     &Access::saveNoiseButton (e), &Access::loadNoiseButton (e),
                     &Access::eqHpfSlider (e), &Access::eqDeMudSlider (e), &Access::eqPresenceSlider (e),
                     &Access::eqAirSlider (e), &Access::resetCurveButton (e),
                     &Access::levelModeLabel (e), &Access::targetSlider (e), &Access::densitySlider (e),
                     &Access::attackSlider (e), &Access::releaseSlider (e),
                     &Access::deessListenButton (e), &Access::deessFreqSlider (e), &Access::deessWidthSlider (e),
                     &Access::gateReleaseSlider (e),
                     &Access::trimSlider (e), &Access::releaseSpeedCaption (e), &Access::autoSpeedButton (e),
                     &Access::fastSpeedButton (e), &Access::smoothSpeedButton (e), &Access::limiterGrCaption (e),
                     &Access::limiterGrMeter (e), &Access::limiterGrReadout (e), &Access::specChecklist (e) };
        }

        std::vector<juce::Component*> simpleOnly()
        {
            auto& e = editor();
            return { &Access::clickSparkView (e), &Access::eqCurveView (e), &Access::eqCleanButton (e),
                     &Access::eqDeMudButton (e), &Access::eqPresenceButton (e), &Access::eqAirButton (e),
                     &Access::acxButton (e), &Access::podcastButton (e), &Access::commercialButton (e),
                     &Access::promoButton (e), &Access::lufsMeter (e), &Access::levelReadout (e),
                     &Access::maleButton (e), &Access::femaleButton (e),
                     &Access::ceilingCaption (e), &Access::peakCaption (e), &Access::ceilingReadout (e) };
        }

        // Everything the header, the hero strip and the cards show in both views.
        std::vector<juce::Component*> inBothViews()
        {
            // deEssPad is held by a smart pointer, unlike its neighbours, and must already exist,
            // because expectVisibility dereferences each entry.
            auto& e = editor();
            return { &Access::masterButton (e), &Access::monoButton (e), &Access::prevPresetButton (e),
                     &Access::nextPresetButton (e), &Access::presetTrigger (e), &Access::undoButton (e),
                     &Access::redoButton (e), &Access::settingsButton (e), &Access::waveformView (e),
                     &Access::inCaption (e), &Access::inValue (e), &Access::outCaption (e), &Access::outValue (e),
                     &Access::truePeakCaption (e), &Access::truePeakValue (e), &Access::floorCaption (e),
                     &Access::floorValue (e), &Access::statusPill (e),
                     &Access::declickTitle (e), &Access::denoiseTitle (e), &Access::eqTitle (e), &Access::levelTitle (e),
                     &Access::deessTitle (e), &Access::gateTitle (e), &Access::outputTitle (e),
                     &Access::declickSensSlider (e), &Access::clicksLabel (e), &Access::captureButton (e),
                     &Access::denoiseStatusLabel (e), &Access::noiseProfileView (e), &Access::denoiseDepthSlider (e),
                     &Access::denoiseReductionLabel (e), &Access::levelGrMeter (e), &Access::levelGrLabel (e),
                     Access::deEssPad (e).get(), &Access::deessAmountSlider (e), &Access::deessLabel (e),
                     &Access::gateThresholdSlider (e), &Access::gateRangeSlider (e), &Access::gateLabel (e),
                     &Access::ceilingSlider (e), &Access::outputMeter (e), &Access::peakReadout (e),
                     &Access::fineTuneButton (e), &Access::fineTuneHint (e) };
        }

        // Uses EXPECT throughout, so one run reports every misplaced control. isVisible reads the
        // component's own flag and does not depend on its parents or the window.
        void expectVisibility (bool fine)
        {
            for (auto* component : fineOnly())
                EXPECT_EQ (component->isVisible(), fine) << component->getName() << " " << typeid (*component).name();
            for (auto* component : simpleOnly())
                EXPECT_EQ (component->isVisible(), ! fine) << typeid (*component).name();
            for (auto* component : inBothViews())
                EXPECT_TRUE (component->isVisible()) << typeid (*component).name();
        }

        // A slider without the property gives an empty string, so a missing caption fails the
        // comparison instead of crashing.
        static juce::String barTitle (juce::Slider& slider)
        {
            return slider.getProperties()["barTitle"].toString();
        }

        testing_support::OpenEditor open;
    };

    // Builds an event for calling a component's mouse handlers directly. Press and current
    // position are both the centre and the drag flag is false, so it reads as a still click; the
    // number of clicks is only what the event reports.
    juce::MouseEvent clickOn (juce::Component& component, juce::ModifierKeys mods, int clicks)
    {
        const auto centre = component.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), centre, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, now, centre, now, clicks, false };
    }

    // getDefaultValue is normalised, so it is converted to the units a slider shows before the two
    // are compared.
    float defaultOf (juce::RangedAudioParameter& parameter)
    {
        return parameter.convertFrom0to1 (parameter.getDefaultValue());
    }
}

// Checks the state straight after opening, with no tick or click, so the constructor must have
// laid out the simple view by itself.
TEST_F (EditorViewMode, OpensInTheSimpleView)
{
    EXPECT_FALSE (Access::fineTuneMode (editor()));
    expectVisibility (false);
    EXPECT_EQ (Access::fineTuneButton (editor()).getButtonText(), "FINE-TUNE MODE");
    EXPECT_EQ (Access::fineTuneHint (editor()).getText(), "Flip all modules to pro controls");
    EXPECT_EQ (barTitle (Access::declickSensSlider (editor())), "STRENGTH");
    // The cursor has to match the direction of dragging: up and down for the vertical fader, left
    // and right for the bar it becomes later.
    EXPECT_EQ (Access::ceilingSlider (editor()).getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (Access::ceilingSlider (editor()).getMouseCursor(), juce::MouseCursor::UpDownResizeCursor);
}

// Goes there and back, because a switch that forgets to undo one change, such as a caption or
// slider style, would pass a one-way test.
TEST_F (EditorViewMode, TheFineTuneButtonSwitchesToProControlsAndBackToTheSameSet)
{
    testing_support::click (Access::fineTuneButton (editor()));
    // An ASSERT, since every later check would be misleading if the click had not switched the
    // view.
    ASSERT_TRUE (Access::fineTuneMode (editor()));
    expectVisibility (true);
    EXPECT_EQ (Access::fineTuneButton (editor()).getButtonText(), "SIMPLE VIEW");
    EXPECT_EQ (Access::fineTuneHint (editor()).getText(), "Showing pro controls on all modules");
    EXPECT_EQ (barTitle (Access::declickSensSlider (editor())), "SENSITIVITY");
    EXPECT_EQ (Access::ceilingSlider (editor()).getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (Access::ceilingSlider (editor()).getMouseCursor(), juce::MouseCursor::LeftRightResizeCursor);
    EXPECT_EQ (barTitle (Access::ceilingSlider (editor())), "CEILING");

    // The same button leads back, and the caption returns from SENSITIVITY to STRENGTH along with
    // the vertical ceiling slider.
    testing_support::click (Access::fineTuneButton (editor()));
    ASSERT_FALSE (Access::fineTuneMode (editor()));
    expectVisibility (false);
    EXPECT_EQ (barTitle (Access::declickSensSlider (editor())), "STRENGTH");
    EXPECT_EQ (Access::ceilingSlider (editor()).getSliderStyle(), juce::Slider::LinearVertical);
}

TEST_F (EditorViewMode, DoubleClickAndAltClickReturnABarSliderToItsDefault)
{
    auto& state = open.processor().valueTreeState;
    // The last field is the view in which the slider is tested. The ceiling appears twice because
    // its style differs between the views, and the reset must work in both.
    struct Case { juce::Slider& slider; const char* parameterId; bool fine; };
    const Case cases[] = {
        { Access::declickSensSlider (editor()), "declickSens", false },
        { Access::denoiseDepthSlider (editor()), "denoiseDepth", false },
        { Access::ceilingSlider (editor()), "ceiling", false },   // vertical in the simple view
        { Access::targetSlider (editor()), "targetRms", true },
        { Access::ceilingSlider (editor()), "ceiling", true },    // a bar in the fine-tune view
    };

    // Every module on, so every slider takes the mouse once the tick has enabled it.
    for (auto* id : { "declickOn", "denoiseOn", "auto", "outputOn" })
        state.getParameter (id)->setValueNotifyingHost (1.0f);
    // The parameter changes are allowed to reach the controls first; the tick then enables the
    // sliders from the module switches.
    testing_support::runPendingMessages();
    Access::tick (editor());

    for (const auto& c : cases)
    {
        // Toggles only when the view differs. The simple cases come first, so the view changes
        // once, before targetRms.
        if (c.fine != Access::fineTuneMode (editor()))
            Access::toggleFineTuneMode (editor());
        auto& parameter = *state.getParameter (c.parameterId);

        // Two gestures for the same result: a double-click without modifiers, and a single click
        // with Alt held.
        for (const auto& [mods, clicks] : { std::pair { juce::ModifierKeys(), 2 }, std::pair { juce::ModifierKeys (juce::ModifierKeys::altModifier), 1 } })
        {
            // Moves the parameter near the top of its range before each gesture, so the second one
            // does not start from the default left by the first.
            parameter.setValueNotifyingHost (0.95f);
            testing_support::runPendingMessages();
            // Proves that the slider has followed the parameter away from its default; otherwise
            // the reset would have nothing to do and the check would pass anyway.
            ASSERT_NE (c.slider.getValue(), defaultOf (parameter));

            if (clicks == 2)
                c.slider.mouseDoubleClick (clickOn (c.slider, mods, 2));
            else
            {
                // The Alt gesture is an ordinary press, so it is sent as a matched down and up,
                // which also leaves the slider with no drag open.
                c.slider.mouseDown (clickOn (c.slider, mods, 1));
                c.slider.mouseUp (clickOn (c.slider, mods, 1));
            }
            // A tolerance is needed because the value goes through the normalised range and back,
            // which can cost a little precision.
            EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getValue()), defaultOf (parameter), 1.0e-4)
                << c.parameterId << (clicks == 2 ? " double-click" : " alt-click") << (c.fine ? " fine" : " simple");
        }
    }
}

// Contrasts buttons that own an on/off parameter with buttons that pick one of several values.
TEST_F (EditorViewMode, ListenButtonsToggleTheirParameterAndLevelModesDoNotToggleByThemselves)
{
    auto& state = open.processor().valueTreeState;
    // The module must be on and the view switched before the tick, because the listen button is
    // enabled with its module and shown only in the fine-tune view.
    state.getParameter ("declickOn")->setValueNotifyingHost (1.0f);
    Access::toggleFineTuneMode (editor());
    testing_support::runPendingMessages();
    Access::tick (editor());

    auto& listen = Access::declickListenButton (editor());
    EXPECT_EQ (listen.getButtonText(), juce::String::fromUTF8 ("LISTEN \xce\x94"));
    // A property that was never set converts to false, so this fails if the style flag is missing.
    EXPECT_TRUE (static_cast<bool> (listen.getProperties()["warnStyle"]));
    testing_support::click (listen);
    EXPECT_TRUE (listen.getToggleState());
    // The raw value is a float even for a switch, so anything from 0.5 up counts as on.
    EXPECT_GE (state.getRawParameterValue ("declickListen")->load(), 0.5f);

    // These buttons show a choice that the tick derives from a parameter. If a click flipped them
    // directly, clicking the lit one would turn it off although the choice had not changed.
    EXPECT_FALSE (Access::acxButton (editor()).getClickingTogglesState());
    EXPECT_FALSE (Access::maleButton (editor()).getClickingTogglesState());
    EXPECT_FALSE (Access::autoSpeedButton (editor()).getClickingTogglesState());
    EXPECT_TRUE (Access::eqAirButton (editor()).getClickingTogglesState());
    EXPECT_TRUE (static_cast<bool> (Access::fineTuneButton (editor()).getProperties()["heroFlip"]));
}

// Compares whole texts, so any change of wording has to be made here as well.
TEST_F (EditorViewMode, ControlsCarryTheirTipsAndTheCaptureTipHasTwoLines)
{
    auto& e = editor();
    // The line break is part of the tip and separates its two steps.
    EXPECT_EQ (Access::captureButton (e).getTooltip(),
               "1. Press this and play 2-3 seconds of quiet room tone.\n2. Press STOP so Tamsio learns what noise to remove.");
    EXPECT_EQ (Access::settingsButton (e).getTooltip(),
               "Open Settings: window size, hover tips toggle, presets folder, updates & reset.");
    EXPECT_EQ (Access::eqTitle (e).getTooltip(),
               juce::String::fromUTF8 ("Shapes the tone of your voice \xe2\x80\x94 cutting rumble and muddiness while adding clarity and sparkle."));
    EXPECT_EQ (Access::ceilingSlider (e).getTooltip(),
               "Sets the absolute maximum peak volume so your audio never clips or fails delivery specs.");

    // Plain readouts carry no tip, so the empty string is the expected result here.
    for (auto* label : { &Access::clicksLabel (e), &Access::inValue (e), &Access::statusPill (e) })
        EXPECT_TRUE (label->getTooltip().isEmpty());
}

TEST_F (EditorViewMode, SlidersAreHorizontalBarsWithTheirCaptionsAndNoTextBox)
{
    auto& e = editor();
    // One slider from each of five modules. All but the gate threshold are hidden in the simple
    // view, so this also shows that their style is set up before they are first shown.
    const std::pair<juce::Slider*, const char*> bars[] = {
        { &Access::declickReduceSlider (e), "MAX REDUCE" }, { &Access::eqHpfSlider (e), "HPF CUTOFF" },
        { &Access::gateThresholdSlider (e), "THRESH" },     { &Access::trimSlider (e), "TRIM" },
        { &Access::deessWidthSlider (e), "WIDTH" },
    };
    for (const auto& [slider, caption] : bars)
    {
        EXPECT_EQ (slider->getSliderStyle(), juce::Slider::LinearHorizontal) << caption;
        EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox) << caption;
        EXPECT_EQ (slider->getMouseCursor(), juce::MouseCursor::LeftRightResizeCursor) << caption;
        EXPECT_EQ (barTitle (*slider), caption);
    }
    EXPECT_EQ (Access::deEssPad (e)->getMouseCursor(), juce::MouseCursor::CrosshairCursor);
}
