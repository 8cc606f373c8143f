/*
 * Draws the views on a plain board without the editor and writes one image for a passing and one
 * for a failing signal. Each test sets the tone parameters, builds a ViewBoard on the harness's
 * processor, feeds the views directly and checks the checklist rows before it writes the snapshot.
 * The waveform and the EQ curve take their data from the processor, so they need an explicit pull
 * and sync.
 */
#include "editor/controls/TamsioLookAndFeel.h"
#include "editor/views/BeforeAfterWaveform.h"
#include "editor/views/ClickSparkView.h"
#include "editor/views/DeEssXYPad.h"
#include "editor/views/EqCurveView.h"
#include "editor/views/GrBarMeter.h"
#include "editor/views/LufsTargetMeter.h"
#include "editor/views/NoiseProfileView.h"
#include "editor/views/SmoothOutputMeter.h"
#include "editor/views/SpecChecklistView.h"
#include "tests/editor/support/EditorSnapshot.h"
#include "tests/editor/support/ViewReadings.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>


namespace
{
    // The views at the places the editor's layout gives them at 1140 x 652 (the
    // card views of the simple view, the OUTPUT card's of the fine-tune view),
    // on the window background and under the editor's look-and-feel (its
    // embedded faces), fed with readings the test chooses.
    struct ViewBoard : juce::Component
    {
        explicit ViewBoard (TamsioProcessor& processor)
            : waveform (processor), eqCurve (processor), pad (processor.valueTreeState)
        {
            // Set on the board so that the child views inherit it.
            setLookAndFeel (&lookAndFeel);
            setSize (1140, 652);
            place (waveform, { 24, 101, 1092, 94 });
            place (sparks, { 25, 278, 248, 42 });
            place (profile, { 25, 505, 248, 99 });
            place (eqCurve, { 305, 254, 248, 89 });
            place (lufs, { 305, 592, 174, 10 });
            place (levelGr, { 305, 620, 174, 10 });
            place (pad, { 585, 285, 248, 98 });
            place (limiterGr, { 865, 387, 202, 10 });
            place (checklist, { 865, 407, 202, 137 });
            place (outputMeter, { 1080, 255, 32, 269 });
        }

        // The board only refers to the view and does not own it; the views are members and are
        // destroyed with the board.
        void place (juce::Component& view, juce::Rectangle<int> bounds)
        {
            addAndMakeVisible (view);
            view.setBounds (bounds);
        }

        // Clears the pointer before the members go, since a JUCE look-and-feel must not be
        // destroyed while a component still uses it.
        ~ViewBoard() override { setLookAndFeel (nullptr); }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff090c14)); }

        juce::File writeSnapshot (const juce::String& name)
        {
            // The scale of 1.0 makes the image 1140 x 652 pixels whatever the display's scaling
            // is.
            const auto image = createComponentSnapshot (getLocalBounds(), true, 1.0f);
            const auto file = testing_support::snapshotFolder().getChildFile (name + ".png");
            // FileOutputStream appends to an existing file, so an old image has to go first or the
            // new one would be written behind it.
            file.deleteFile();
            juce::FileOutputStream stream (file);
            juce::PNGImageFormat().writeImageToStream (image, stream);
            return file;
        }

        // Declared before the views, so it is destroyed after them.
        TamsioLookAndFeel lookAndFeel;
        BeforeAfterWaveform waveform;
        ClickSparkView sparks;
        NoiseProfileView profile;
        EqCurveView eqCurve;
        LufsTargetMeter lufs;
        GrBarMeter levelGr { 16.0f };
        DeEssXYPad pad;
        GrBarMeter limiterGr { 12.0f };
        SpecChecklistView checklist;
        SmoothOutputMeter outputMeter;
    };

    // The view first honours the flush that the processor's preparation asked for.
    void fillWaveformHistory (TamsioProcessor& processor, BeforeAfterWaveform& view)
    {
        // Without this pull the pending flush would be carried out later and would discard the
        // records pushed below.
        view.pullFromProcessor();
        testing_support::pushSpeechLikeRecords (processor);
        // One pull may take only part of the records, so it is repeated until nothing is left.
        while (view.pullFromProcessor() > 0) {}
    }

    // Pushes one event for each slot, so the whole view is filled. The two remainders give an
    // uneven pattern: ticks 0, 2, 11, 13 and 20 are the first with a click.
    void pushSparks (ClickSparkView& sparks, bool lit)
    {
        for (int tick = 0; tick < ClickSparkView::numSlots; ++tick)
            sparks.pushEvent (tick % 9 == 2 || tick % 13 == 0, lit);
    }

    void setToneEq (testing_support::ProcessorHarness& harness)
    {
        harness.setParameter ("eqDeMud", 1.0f);
        harness.setParameter ("eqDeMudDb", -3.0f);
        harness.setParameter ("eqPresence", 1.0f);
        harness.setParameter ("eqPresenceDb", 3.0f);
        harness.setParameter ("eqAir", 1.0f);
        harness.setParameter ("eqAirDb", 2.0f);
        harness.setParameter ("deessFreq", 7500.0f);
        harness.setParameter ("deessAmount", 0.6f);
    }
}

TEST (ViewsSnapshot, SignalPassingTheSpecWithALearnedProfileClicksAndDeEssing)
{
    testing_support::ProcessorHarness harness;
    setToneEq (harness);
    ViewBoard board (harness.processor);
    fillWaveformHistory (harness.processor, board.waveform);
    // The curve takes over the parameters here, so setToneEq has to run before this call.
    board.eqCurve.syncFromParameters();
    pushSparks (board.sparks, true);
    board.profile.setBands (testing_support::roomToneBands());
    board.profile.setHasProfile (true);
    board.profile.setActive (true);
    board.lufs.setValue (-16.4f);
    board.levelGr.setValue (5.5f);
    board.pad.setGrDb (6.0f);
    board.limiterGr.setValue (1.8f);
    board.outputMeter.setDisplayDb (-4.5f);
    board.outputMeter.setHeldPeakDb (-1.6f);
    board.outputMeter.setCeilingDb (-1.0f);
    board.checklist.updateChecks (1, -16.4f, -16.0f, -1.6f, -1.0f, -63.4521f, true, true);
    // Stops the test before an image is written if the readings do not pass all three rows. The
    // peak of -1.6 lies under the ceiling of -1.0, and -16.4 is only 0.4 away from -16.0.
    ASSERT_TRUE (board.checklist.rowPasses (0) && board.checklist.rowPasses (1) && board.checklist.rowPasses (2));

    EXPECT_TRUE (board.writeSnapshot ("views-spec-passing-1140x652").existsAsFile());
}

// The profile view is left as built, which gives the picture without a profile. Only the waveform,
// EQ curve, pad, lufs and levelGr are made inactive, so the limiter bar, output meter and
// checklist are drawn as active beside them.
TEST (ViewsSnapshot, SignalFailingTheSpecWhileBypassedWithoutAProfile)
{
    testing_support::ProcessorHarness harness;
    setToneEq (harness);
    ViewBoard board (harness.processor);
    fillWaveformHistory (harness.processor, board.waveform);
    board.waveform.setActive (false);
    board.eqCurve.syncFromParameters();
    board.eqCurve.setActive (false);
    pushSparks (board.sparks, false);
    board.pad.setActive (false);
    board.lufs.setValue (-9.0f);
    board.lufs.setActive (false);
    board.levelGr.setValue (12.0f);
    board.levelGr.setActive (false);
    // 20 is more than the 12 that limiterGr is built with, so the picture also covers a reading
    // beyond that figure.
    board.limiterGr.setValue (20.0f);
    board.outputMeter.setDisplayDb (-6.0f);
    board.outputMeter.setHeldPeakDb (0.3f);
    board.outputMeter.setCeilingDb (-1.0f);
    board.checklist.updateChecks (0, -14.0f, -16.0f, 0.3f, -1.0f, -48.0f, true, true);
    // The negated "or" demands that none of the three rows passes: -14.0 is 2.0 away from -16.0,
    // and the peak of 0.3 is above the ceiling of -1.0.
    ASSERT_FALSE (board.checklist.rowPasses (0) || board.checklist.rowPasses (1) || board.checklist.rowPasses (2));

    EXPECT_TRUE (board.writeSnapshot ("views-spec-failing-1140x652").existsAsFile());
}
