/*
 * Drives the actions behind the editor's card buttons and checks their effect on parameters, undo
 * steps, the noise capture and profile files. Each test gets its own open editor and processor
 * from the fixture, clicks through EditorTestAccess and reads the result from the processor or the
 * presets folder. File dialogs are replaced by a script that records each launch and gives the
 * answer the test chooses. Undo steps appear only after messages have been pumped, and a capture
 * needs audio blocks between its two clicks, so the order of calls inside a test matters.
 */
#include "engine/NoiseLearnState.h"
#include "tests/editor/support/ActionTestDoubles.h"
#include "tests/editor/support/DisplayAvailability.h"
#include "tests/editor/support/EditorSnapshot.h"
#include "tests/editor/support/EditorTestAccess.h"
#include "tests/support/ProcessorTestAccess.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int blockSize = 512;

    // Counts the host gestures and value changes of one parameter.
    struct GestureRecorder : juce::AudioProcessorParameter::Listener
    {
        int begins = 0, ends = 0, changes = 0;
        float lastValue = -1.0f;

        void parameterValueChanged (int, float value) override
        {
            ++changes;
            lastValue = value;
        }

        // JUCE passes true when a gesture begins and false when it ends; both counters are plain
        // ints, so the conditional yields the one to increment.
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    };

    class CardActions : public ::testing::Test
    {
    protected:
        // GoogleTest runs this after the constructor, so the editor has already been built when
        // the display is checked; a skip here keeps the test body from running.
        void SetUp() override { TAMSIO_SKIP_WITHOUT_DISPLAY(); }

        CardActions()
        {
            // Several tests compare the whole content of the folder, so files left by an earlier
            // run would make them fail.
            testing_support::clearPresetsFolder();
            EditorTestAccess::answerNoiseFileDialogsWith (editor(), dialogs.factory());
        }

        ~CardActions() override { testing_support::clearPresetsFolder(); }

        TamsioEditor& editor() { return EditorTestAccess::of (open.editor()); }
        TamsioProcessor& processor() { return open.processor(); }
        NoiseLearnState learnState() { return static_cast<NoiseLearnState> (processor().noiseLearnState.load()); }
        // Gives the value in the parameter's own units, such as 6000 for a frequency, whereas
        // getValue() on the parameter gives it scaled to 0..1.
        float parameter (const char* id) { return processor().valueTreeState.getRawParameterValue (id)->load(); }
        static juce::File presets() { return TamsioProcessor::getPresetsFolder(); }

        // Lets the parameter tree's timer record the last changes as an undo step.
        void waitForUndoStep (const std::function<bool()>& recorded)
        {
            // A timeout is not reported here, since the result is dropped. Callers check the undo
            // description or the undone values afterwards.
            testing_support::pumpMessagesUntil (recorded);
        }

        void waitForUndoStep (const juce::String& name)
        {
            waitForUndoStep ([this, name] { return processor().undoManager.getUndoDescription() == name; });
        }

        // Sends the same quiet noise to every input channel in whole blocks and drops the
        // remainder: 0.6 s at 48 kHz is 28800 samples, which gives 56 blocks of 512 and leaves out
        // the last 128.
        void runRoomTone (double seconds)
        {
            const auto noise = testing_support::whiteNoise (static_cast<int> (seconds * 48000.0), 0.01f);
            juce::MidiBuffer midi;
            for (size_t start = 0; start + blockSize <= noise.size(); start += blockSize)
            {
                juce::AudioBuffer<float> block (processor().getTotalNumInputChannels(), blockSize);
                for (int channel = 0; channel < block.getNumChannels(); ++channel)
                    block.copyFrom (channel, 0, noise.data() + start, blockSize);
                processor().processBlock (block, midi);
            }
        }

        // Captures a profile the way the user does: two clicks around room tone.
        void learnProfile()
        {
            EditorTestAccess::captureClicked (editor());
            runRoomTone (0.6);
            // With the audio counted as stopped, the second click finishes the capture itself, so
            // the profile is installed when this method returns.
            ProcessorTestAccess::waitUntilAudioCountsAsStopped (processor());
            EditorTestAccess::captureClicked (editor());
        }

        // Zeros: 8192 bytes are a whole (silent) profile, other sizes are not.
        static juce::File writeProfileFile (const juce::String& name, size_t bytes)
        {
            const auto file = presets().getChildFile (name);
            const juce::MemoryBlock data (bytes, true);
            file.replaceWithData (data.getData(), data.getSize());
            return file;
        }

        // Lists files only, not folders, and in no set order, which is enough for tests that
        // expect one file or none.
        static juce::StringArray presetFolderFiles()
        {
            juce::StringArray names;
            for (const auto& entry : juce::RangedDirectoryIterator (presets(), false, "*"))
                names.add (entry.getFile().getFileName());
            return names;
        }

        testing_support::OpenEditor open;
        testing_support::NoiseDialogScript dialogs;
    };

    TEST_F (CardActions, TwoCaptureClicksStartAndStopOneCaptureAsOneUndoStep)
    {
        EditorTestAccess::captureClicked (editor());
        EXPECT_EQ (learnState(), NoiseLearnState::Learning);

        runRoomTone (0.6);
        ProcessorTestAccess::waitUntilAudioCountsAsStopped (processor());
        EditorTestAccess::captureClicked (editor());
        EXPECT_EQ (learnState(), NoiseLearnState::Learned) << "audio is idle: the stop finishes at once";
        EXPECT_EQ (parameter ("denoiseOn"), 1.0f);
        const float depth = parameter ("denoiseDepth");

        // The tree's timer has to record the capture's changes first; an undo before that would
        // not find them as a step.
        waitForUndoStep ("Learn Noise Profile");
        EXPECT_EQ (processor().undoManager.getUndoDescription(), "Learn Noise Profile");
        processor().undoManager.undo();
        EXPECT_EQ (parameter ("denoiseOn"), 0.0f) << "one undo takes the switch and the depth back together";
        // Shows that the capture had moved the depth. Without that, finding 0.4 after the undo
        // would prove nothing.
        EXPECT_NE (parameter ("denoiseDepth"), depth);
        EXPECT_FLOAT_EQ (parameter ("denoiseDepth"), 0.4f);
    }

    TEST_F (CardActions, AFailedCaptureDoesNotBlockTheNextOne)
    {
        EditorTestAccess::captureClicked (editor());
        // A stop without a single processed block ends in NoAudio, the failed state from which the
        // third click has to start afresh.
        EditorTestAccess::captureClicked (editor()); // no audio ran
        ASSERT_EQ (learnState(), NoiseLearnState::NoAudio);

        EditorTestAccess::captureClicked (editor());
        EXPECT_EQ (learnState(), NoiseLearnState::Learning);
    }

    TEST_F (CardActions, VoiceButtonsSendAFullGestureEvenWhenTheValueIsUnchanged)
    {
        auto* frequency = processor().valueTreeState.getParameter ("deessFreq");
        GestureRecorder recorder;
        // The recorder lives on the stack and must be removed before the test returns. The checks
        // up to that point are EXPECTs, because a failing ASSERT would return early and leave the
        // parameter with a dangling listener.
        frequency->addListener (&recorder);

        // A button that skipped the gesture when the value stays at 6000 would leave both counts
        // at 0.
        EditorTestAccess::deEssVoiceClicked (editor(), 6000.0f); // already the default
        EXPECT_EQ (recorder.begins, 1);
        EXPECT_EQ (recorder.ends, 1);
        EXPECT_FLOAT_EQ (parameter ("deessFreq"), 6000.0f);

        EditorTestAccess::deEssVoiceClicked (editor(), 7500.0f);
        EXPECT_EQ (recorder.begins, 2);
        EXPECT_EQ (recorder.ends, 2);
        EXPECT_NEAR (parameter ("deessFreq"), 7500.0f, 0.5f);
        frequency->removeListener (&recorder);
    }

    TEST_F (CardActions, SpeedButtonsSetTheNormalisedChoice)
    {
        auto* speed = processor().valueTreeState.getParameter ("limiterSpeed");
        GestureRecorder recorder;
        speed->addListener (&recorder);

        // Three choices lie evenly on 0..1, so index 1 is 1 / 2 = 0.5 and index 2 is 2 / 2 = 1.
        // The repeated 0 clicks the speed that is already set.
        const std::pair<int, float> cases[] = { { 1, 0.5f }, { 2, 1.0f }, { 0, 0.0f }, { 0, 0.0f } };
        for (const auto& [index, normalised] : cases)
        {
            EditorTestAccess::limiterSpeedClicked (editor(), index);
            EXPECT_FLOAT_EQ (speed->getValue(), normalised) << index;
        }
        EXPECT_EQ (recorder.begins, 4) << "a click on the current speed is a gesture too";
        EXPECT_EQ (recorder.ends, 4);
        speed->removeListener (&recorder);
    }

    TEST_F (CardActions, LevelModeButtonsSelectTheMode)
    {
        EditorTestAccess::levelModeClicked (editor(), 3);
        // The raw value of a choice is its index as a float. Selecting the mode also moves the
        // target and the ceiling, which the next two checks read.
        EXPECT_EQ (parameter ("levelMode"), 3.0f);
        EXPECT_FLOAT_EQ (parameter ("targetRms"), -12.0f);
        EXPECT_NEAR (parameter ("ceiling"), -0.8f, 1.0e-5f);
    }

    TEST_F (CardActions, ResetCurveIsOneUndoStep)
    {
        processor().setParameterValue ("eqHpfHz", 120.0f);
        processor().setParameterValue ("eqAirDb", 4.0f);
        // The two edits must become a step of their own before the reset. Merged with it, one undo
        // would go back past 120 and 4 to the values before the edits.
        waitForUndoStep ([this] { return processor().undoManager.canUndo(); });

        EditorTestAccess::resetCurveClicked (editor());
        EXPECT_FLOAT_EQ (parameter ("eqHpfHz"), 80.0f);
        EXPECT_FLOAT_EQ (parameter ("eqAirDb"), 1.5f);
        waitForUndoStep ("Reset Tone EQ Curves");
        EXPECT_EQ (processor().undoManager.getUndoDescription(), "Reset Tone EQ Curves");

        processor().undoManager.undo();
        EXPECT_FLOAT_EQ (parameter ("eqHpfHz"), 120.0f);
        EXPECT_FLOAT_EQ (parameter ("eqAirDb"), 4.0f);
    }

    TEST_F (CardActions, SaveIsRefusedWhileNoProfileIsInstalled)
    {
        ASSERT_FALSE (processor().meterReadings.hasNoiseProfile.load());
        EditorTestAccess::saveNoiseProfileClicked (editor());

        EXPECT_TRUE (dialogs.launches.empty()) << "no file dialog opens";
        // An ASSERT, because the next line dereferences the dialog.
        ASSERT_NE (EditorTestAccess::activeDialog (editor()), nullptr);
        EXPECT_EQ (EditorTestAccess::activeDialog (editor())->getTitle(), "No Noise Profile");
        EXPECT_TRUE (presetFolderFiles().isEmpty());
    }

    struct SaveAnswer
    {
        const char* typed;      // nullptr: Cancel
        const char* expected;   // nullptr: nothing written
        const char* why;
    };

    // Adds a parameter to the CardActions fixture, so each row of the table runs with a fresh
    // editor and an empty presets folder.
    class NoiseProfileSave : public CardActions, public ::testing::WithParamInterface<SaveAnswer> {};

    TEST_P (NoiseProfileSave, ForcesTheExtensionTsnoise)
    {
        const auto& answer = GetParam();
        learnProfile();
        ASSERT_TRUE (processor().meterReadings.hasNoiseProfile.load());

        EditorTestAccess::saveNoiseProfileClicked (editor());
        ASSERT_EQ (dialogs.launches.size(), 1u);
        EXPECT_EQ (dialogs.launches[0].title, "Save Noise Profile");
        EXPECT_EQ (dialogs.launches[0].folder, presets());
        EXPECT_EQ (dialogs.launches[0].flags, 6);
        // An empty File is what a cancelled chooser returns.
        dialogs.answer (answer.typed != nullptr ? presets().getChildFile (answer.typed) : juce::File());

        const auto written = presetFolderFiles();
        if (answer.expected == nullptr)
            EXPECT_TRUE (written.isEmpty()) << answer.why;
        else
        {
            // Comparing the whole listing also shows that no second file was written under the
            // typed name, such as room.txt beside room.tsnoise.
            EXPECT_EQ (written, juce::StringArray (answer.expected)) << answer.why;
            EXPECT_EQ (presets().getChildFile (answer.expected).getSize(), 8192);
        }
    }

    INSTANTIATE_TEST_SUITE_P (
        Table, NoiseProfileSave,
        ::testing::Values (SaveAnswer { nullptr, nullptr, "cancel writes nothing" },
                           SaveAnswer { "room.txt", "room.tsnoise", "a typed extension is replaced" },
                           SaveAnswer { "room", "room.tsnoise", "a name without extension gets one" },
                           SaveAnswer { "room.tsnoise", "room.tsnoise", "the right extension stays" }));

    TEST_F (CardActions, ReplacingAFileUnderTheForcedExtensionAsksFirst)
    {
        learnProfile();
        // The sizes tell the files apart: 12 bytes is the old file, 8192 a saved profile.
        // getSize() asks the disk on each call, so this File object shows a replacement too.
        const auto existing = writeProfileFile ("room.tsnoise", 12);

        EditorTestAccess::saveNoiseProfileClicked (editor());
        // The chosen name is room.txt, but the file at stake is room.tsnoise, so the question has
        // to come from the editor after it has forced the extension.
        dialogs.answer (presets().getChildFile ("room.txt"));
        auto* question = EditorTestAccess::activeDialog (editor());
        ASSERT_NE (question, nullptr);
        EXPECT_TRUE (question->getMessage().contains ("room.tsnoise"));
        EXPECT_EQ (existing.getSize(), 12) << "nothing replaced before the answer";

        testing_support::click (*question->getButton ("Cancel"));
        EXPECT_EQ (existing.getSize(), 12);

        // Cancelling ended the first save, so the second starts again from the button; this time
        // the name has no extension and the answer is Replace.
        EditorTestAccess::saveNoiseProfileClicked (editor());
        dialogs.answer (presets().getChildFile ("room"));
        testing_support::click (*EditorTestAccess::activeDialog (editor())->getButton ("Replace"));
        EXPECT_EQ (existing.getSize(), 8192);
    }

    TEST_F (CardActions, TheLoadDialogInstallsOnlyAnExistingFileOfTheRightLength)
    {
        const auto wrongLength = writeProfileFile ("short.tsnoise", 8188);
        const auto good = writeProfileFile ("good.dat", 8192);

        // The installing file must stay last: the processor is shared by all rounds, and once a
        // profile is installed the rounds that expect none would fail.
        const std::pair<juce::File, bool> answers[] = {
            { juce::File(), false },         // cancel
            { presets(), false },            // a directory
            { presets().getChildFile ("missing.tsnoise"), false },
            { wrongLength, false },          // read, but not installed
            { good, true },                  // any extension is accepted
        };
        for (const auto& [file, installs] : answers)
        {
            EditorTestAccess::loadNoiseProfileClicked (editor());
            ASSERT_FALSE (dialogs.launches.empty());
            EXPECT_EQ (dialogs.launches.back().title, "Load Noise Profile");
            EXPECT_EQ (dialogs.launches.back().flags, 5);
            dialogs.answer (file);
            EXPECT_EQ (processor().meterReadings.hasNoiseProfile.load(), installs) << file.getFullPathName();
            EXPECT_EQ (learnState() == NoiseLearnState::Learned, installs) << file.getFullPathName();
        }
    }
}
