/*
 * Renders the whole editor with fixed readings and writes one picture for each combination of
 * size, view and state in the table. Parameters, readings and waveform records are set first, then
 * the capture, master and view states, and last the size and the snapshot. The pixels are not
 * compared with a reference, so a changed look does not fail here.
 */
#include "tests/editor/support/DisplayAvailability.h"
#include "tests/editor/support/EditorSnapshot.h"
#include "tests/editor/support/EditorTestAccess.h"
#include "tests/editor/support/ViewReadings.h"

#include <gtest/gtest.h>

namespace
{
    using Access = EditorTestAccess;

    // Readings of a voice recording in progress, so every readout shows a value.
    void publishVoiceReadings (TamsioProcessor& processor)
    {
        auto& r = processor.meterReadings;
        r.inputLoudnessDb = -23.4f;
        r.outputLoudnessDb = -16.2f;
        r.truePeakDb = -1.6f;
        r.noiseFloorDb = -63.5f;
        r.specPass = true;
        r.levelGrDb = 3.4f;
        r.pauseGrDb = 5.0f;
        r.denoiseReductionDb = 7.2f;
        r.deEssGrDb = 2.1f;
        r.limiterGrDb = 1.3f;
        r.clickCount = 12;
        r.hasNoiseProfile = true;
        processor.profileNoiseDb = -64.2f;
        // The state is stored as an int, hence the cast. It says Learned, so a capturing case has
        // to start its capture after this call.
        processor.noiseLearnState = static_cast<int> (NoiseLearnState::Learned);

        processor.profileDisplay = testing_support::roomToneBands();
    }

    struct SnapshotCase
    {
        int width, height;
        bool fine, masterOn, capturing;
    };

    juce::String nameOf (const SnapshotCase& c)
    {
        // Capturing takes precedence over the master switch. A fine, bypassed case of 940 x 538
        // becomes "controls-fine-bypassed-940x538".
        const juce::String state = c.capturing ? "capturing" : (c.masterOn ? "active" : "bypassed");
        return "controls-" + juce::String (c.fine ? "fine-" : "simple-") + state + "-"
             + juce::String (c.width) + "x" + juce::String (c.height);
    }

    class ControlsSnapshot : public ::testing::TestWithParam<SnapshotCase>
    {
    protected:
        void SetUp() override { TAMSIO_SKIP_WITHOUT_DISPLAY(); }
    };
}

TEST_P (ControlsSnapshot, WritesThePicture)
{
    const auto& c = GetParam();
    testing_support::OpenEditor open;
    auto& editor = Access::of (open.editor());
    auto& processor = open.processor();
    Access::releaseSize (editor);

    // setValueNotifyingHost takes a value scaled to 0..1, so 1 switches each of these on.
    for (auto* id : { "declickOn", "denoiseOn", "eqOn", "auto", "gateOn", "deessOn", "outputOn" })
        processor.valueTreeState.getParameter (id)->setValueNotifyingHost (1.0f);
    publishVoiceReadings (processor);
    testing_support::pushSpeechLikeRecords (processor);
    if (c.capturing)
    {
        processor.valueTreeState.getParameter ("denoiseOn")->setValueNotifyingHost (0.0f);
        processor.startNoiseLearning();
        // Set after the start, so that starting the capture cannot overwrite them.
        processor.learnSeconds = 1.4f;
        processor.learnPeakDb = -48.0f;
    }
    if (! c.masterOn)
        processor.valueTreeState.getParameter ("masterActive")->setValueNotifyingHost (0.0f);
    if (c.fine)
        Access::toggleFineTuneMode (editor);

    open.setSize (c.width, c.height);
    const auto file = open.writeSnapshot (nameOf (c));
    EXPECT_TRUE (file.existsAsFile());
    // Shows that the editor accepted the requested width and did not hold it to another.
    EXPECT_EQ (editor.getWidth(), c.width);
}

// Capturing is pictured at 1140 x 652 only, in both views. The generated name must be unique, and
// GoogleTest allows only letters, digits and underscores in it, so the dashes are replaced.
INSTANTIATE_TEST_SUITE_P (
    SizesViewsAndStates, ControlsSnapshot,
    ::testing::Values (SnapshotCase { 940, 538, false, true, false }, SnapshotCase { 940, 538, true, true, false },
                       SnapshotCase { 940, 538, false, false, false }, SnapshotCase { 940, 538, true, false, false },
                       SnapshotCase { 1140, 652, false, true, false }, SnapshotCase { 1140, 652, true, true, false },
                       SnapshotCase { 1140, 652, false, false, false }, SnapshotCase { 1140, 652, true, false, false },
                       SnapshotCase { 1140, 652, false, true, true }, SnapshotCase { 1140, 652, true, true, true },
                       SnapshotCase { 1680, 960, false, true, false }, SnapshotCase { 1680, 960, true, true, false },
                       SnapshotCase { 1680, 960, false, false, false }, SnapshotCase { 1680, 960, true, false, false }),
    [] (const auto& info) { return nameOf (info.param).replace ("-", "_").toStdString(); });
