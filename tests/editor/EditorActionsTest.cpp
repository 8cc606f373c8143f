/*
 * Drives the editor's controls with clicks and checks what each one changes in the editor and in
 * the processor behind it. The fixture opens one editor per test and swaps its launcher for one
 * that adds each command line to a list, so links and folders can be checked by reading that list.
 * The tests reach the controls through EditorTestAccess, then compare overlay visibility, labels,
 * processor fields and the settings file. Saved presets and the stored editor size outlast a
 * single test, so the fixture clears or resets them around each run.
 */
#include "tests/editor/support/ActionTestDoubles.h"
#include "tests/editor/support/DisplayAvailability.h"
#include "tests/editor/support/EditorSnapshot.h"
#include "tests/editor/support/EditorTestAccess.h"
#include "tests/support/StateChangeCounter.h"
#include "tests/support/TestHelpers.h"
#include "editor/controls/Palette.h"

#include <gtest/gtest.h>

namespace
{
    using testing_support::click;

    class EditorActions : public ::testing::Test
    {
    protected:
        // GoogleTest calls this after the constructor, so the editor is already open when the
        // check runs; a skip here keeps the test body from running.
        void SetUp() override { TAMSIO_SKIP_WITHOUT_DISPLAY(); }

        EditorActions()
        {
            // Presets left by an earlier test would lengthen the stepping order, which ends with
            // the user presets.
            testing_support::clearPresetsFolder();
            EditorTestAccess::replaceUrlLauncher (editor(), std::make_unique<testing_support::RecordingUrlLauncher> (launches));
        }

        ~EditorActions() override
        {
            testing_support::clearPresetsFolder();
            // A test that chose 1360 x 778 has left that size in the settings file, and the next
            // editor would open at it. This puts the default size back.
            testing_support::storeEditorSize (1140, 652);
        }

        TamsioEditor& editor() { return EditorTestAccess::of (open.editor()); }
        TamsioProcessor& processor() { return open.processor(); }

        // ASSERT_TRUE returns from this helper only: a failed save is reported as fatal, but the
        // calling test runs on.
        void writeUserPreset (const juce::String& name) { ASSERT_TRUE (processor().saveUserPreset (name)); }

        testing_support::OpenEditor open;
        // One entry per launch, with the program first and its arguments after it.
        std::vector<juce::StringArray> launches;
    };

    // One row of the stepping table: from the preset name in from, one step in direction (-1
    // previous, +1 next) must land on expected. userPresets are listed in the order they are
    // saved, which need not be the sorted order.
    struct StepCase
    {
        const char* from;
        std::vector<const char*> userPresets;
        int direction;
        const char* expected;
        const char* why;
    };

    // Adds the parameter to the fixture, so each row runs as a test of its own with a newly opened
    // editor and an emptied presets folder.
    class PresetStepping : public EditorActions, public ::testing::WithParamInterface<StepCase> {};

    TEST_P (PresetStepping, LoadsTheNeighbourInTableOrderThenUserPresets)
    {
        const auto& step = GetParam();
        for (const char* name : step.userPresets)
            writeUserPreset (name);
        // Sets the name alone without loading a preset, which lets a row start from a name that no
        // preset has.
        processor().currentPresetName = step.from;

        click (step.direction < 0 ? EditorTestAccess::prevPresetButton (editor())
                                  : EditorTestAccess::nextPresetButton (editor()));

        EXPECT_EQ (processor().currentPresetName, juce::String (step.expected)) << step.why;
        EXPECT_EQ (EditorTestAccess::presetTrigger (editor()).label, juce::String (step.expected));
    }

    // The order walked is the factory table, then the sorted user presets, and it wraps at both
    // ends. With "beta" and "Alpha" saved, it ends Natural Light Touch, Alpha, beta and goes on at
    // INIT - Default. So next from Natural Light Touch gives Alpha, and previous from INIT -
    // Default gives beta. A name found in neither part has no neighbour, so both directions give
    // INIT - Default.
    INSTANTIATE_TEST_SUITE_P (
        Table, PresetStepping,
        ::testing::Values (
            StepCase { "INIT - Default", {}, +1, "Audiobook (ACX)", "next from the first entry" },
            StepCase { "INIT - Default", {}, -1, "Natural Light Touch", "previous wraps to factory index 9" },
            StepCase { "Radio Promo", {}, +1, "Warm & Deep", "table order, not the library's grouping" },
            StepCase { "INIT - Default", { "beta", "Alpha" }, -1, "beta", "previous wraps to the last sorted user preset" },
            StepCase { "beta", { "beta", "Alpha" }, +1, "INIT - Default", "next after the last user preset wraps" },
            StepCase { "Natural Light Touch", { "beta", "Alpha" }, +1, "Alpha", "the user presets follow the factory table" },
            StepCase { "My Broadcast Voice", {}, +1, "INIT - Default", "an unknown name goes to INIT" },
            StepCase { "My Broadcast Voice", {}, -1, "INIT - Default", "whatever the direction" }));

    TEST_F (EditorActions, TheTriggerTogglesTheLibraryAndItsOpenState)
    {
        auto& trigger = EditorTestAccess::presetTrigger (editor());
        // The overlay exists while it is hidden, so this pointer can be taken before the first
        // click and used across opening and closing.
        auto* library = EditorTestAccess::presetOverlay (editor()).get();

        click (trigger);
        EXPECT_TRUE (library->isVisible());
        EXPECT_TRUE (trigger.open);
        EXPECT_EQ (library->getBounds(), editor().getLocalBounds());

        click (trigger);
        EXPECT_FALSE (library->isVisible());
        EXPECT_FALSE (trigger.open);
    }

    TEST_F (EditorActions, AtMostOnePanelIsOpen)
    {
        auto& trigger = EditorTestAccess::presetTrigger (editor());
        auto& gear = EditorTestAccess::settingsButton (editor());
        auto* library = EditorTestAccess::presetOverlay (editor()).get();
        auto* settings = EditorTestAccess::settingsOverlay (editor()).get();

        click (trigger);
        click (gear);
        EXPECT_FALSE (library->isVisible()) << "the gear closes the library";
        // The trigger's open flag has to follow even though the gear, not the trigger, closed the
        // library.
        EXPECT_FALSE (trigger.open);
        EXPECT_TRUE (settings->isVisible());

        click (trigger);
        EXPECT_FALSE (settings->isVisible()) << "the trigger closes the settings panel";
        EXPECT_TRUE (library->isVisible());

        // The library is open at this point. This click closes it, the first click on the gear
        // opens the settings and the second closes them, so both panels end hidden.
        click (trigger);
        click (gear);
        click (gear);
        EXPECT_FALSE (settings->isVisible()) << "a second click on the gear closes it";
        EXPECT_FALSE (library->isVisible());
    }

    TEST_F (EditorActions, TheSettingsCardHangsUnderTheGear)
    {
        click (EditorTestAccess::settingsButton (editor()));
        const auto gear = EditorTestAccess::settingsButton (editor()).getBounds();
        const auto card = EditorTestAccess::settingsOverlay (editor())->getCardBounds();

        EXPECT_EQ (card.getY(), gear.getBottom() + 6);
        // The card lines up with the gear's right edge but keeps 12 pixels from either side of the
        // window. For example, a card 300 wide under a gear ending at x = 311 would start at 11,
        // inside the left margin, so it is placed at 12 instead.
        if (gear.getRight() >= card.getWidth() + 12)
            EXPECT_EQ (card.getRight(), juce::jmin (gear.getRight(), editor().getWidth() - 12));
        else
            EXPECT_EQ (card.getX(), 12);
    }

    TEST_F (EditorActions, ChoosingASizeResizesWritesTheSettingsAndNotifiesOnce)
    {
        testing_support::StateChangeCounter counter;
        processor().addListener (&counter);
        const auto settingsFile = TamsioProcessor::getUiSettingsFile();
        // With the old file gone, its absence right after the click shows that nothing has been
        // written yet.
        settingsFile.deleteFile();

        click (EditorTestAccess::settingsButton (editor()));
        click (EditorTestAccess::settingsOverlay (editor())->largeButton);
        EXPECT_FALSE (settingsFile.exists()) << "stored before the host could answer";
        // Stored once the size has stood while the host could answer.
        testing_support::pumpMessagesUntil ([&] { return counter.stateChanges > 0; });
        // Gives a second notification time to arrive, so that the count of 1 below means once and
        // not just the first of several.
        testing_support::pumpMessages (100);
        processor().removeListener (&counter);

        EXPECT_EQ (editor().getWidth(), 1360);
        EXPECT_EQ (editor().getHeight(), 778);
        EXPECT_EQ (processor().editorWidth, 1360);
        EXPECT_EQ (processor().editorHeight, 778);
        EXPECT_EQ (counter.stateChanges, 1);
        // The whole text is compared, so the order of the keys and the spacing count too.
        EXPECT_EQ (settingsFile.loadFileAsString(), R"({"editorWidth": 1360, "editorHeight": 778, "showTooltips": true})");
        EXPECT_FALSE (EditorTestAccess::settingsOverlay (editor())->isVisible()) << "a size closes the panel";

        // The size restore was disarmed: later ticks leave the chosen size alone.
        for (int tick = 0; tick < 5; ++tick)
            EditorTestAccess::tick (editor());
        EXPECT_EQ (editor().getWidth(), 1360);
    }

    TEST_F (EditorActions, HoverTipsToggleSavesNotifiesAndRefreshesTheOpenPanel)
    {
        testing_support::StateChangeCounter counter;
        processor().addListener (&counter);
        click (EditorTestAccess::settingsButton (editor()));
        auto* settings = EditorTestAccess::settingsOverlay (editor()).get();

        // The checks below wait for nothing, unlike those for a chosen size: a toggle depends on
        // no answer from the host.
        click (settings->hoverTipsButton);
        // The counter is a local that ends before the fixture's processor does, so it must be
        // taken off the listener list first.
        processor().removeListener (&counter);

        EXPECT_FALSE (processor().showTooltips);
        EXPECT_EQ (counter.stateChanges, 1);
        EXPECT_TRUE (settings->isVisible()) << "the panel stays open";
        EXPECT_EQ (settings->hoverTipsButton.getButtonText(), "Hover Tips: OFF");
        EXPECT_FALSE (settings->hoverTipsButton.getToggleState());
        EXPECT_TRUE (TamsioProcessor::getUiSettingsFile().loadFileAsString().contains ("\"showTooltips\": false"));

        click (settings->hoverTipsButton);
        EXPECT_TRUE (processor().showTooltips);
        EXPECT_EQ (settings->hoverTipsButton.getButtonText(), "Hover Tips: ON");
    }

    TEST_F (EditorActions, TheViewToggleFromTheCardAndFromSettingsFlipsOneFlag)
    {
        click (EditorTestAccess::fineTuneButton (editor()));
        EXPECT_TRUE (EditorTestAccess::fineTuneMode (editor()));

        click (EditorTestAccess::settingsButton (editor()));
        auto* settings = EditorTestAccess::settingsOverlay (editor()).get();
        // The button names the view it leads to, not the one on show.
        EXPECT_EQ (settings->viewModeButton.getButtonText(), "Switch to Simple View");
        click (settings->viewModeButton);

        EXPECT_FALSE (EditorTestAccess::fineTuneMode (editor())) << "back in the simple view";
        EXPECT_FALSE (settings->isVisible());
    }

    TEST_F (EditorActions, ResetAllLoadsInitAndRelabelsTheTrigger)
    {
        // Factory index 4 is not INIT, the table's first entry, so a reset that did nothing would
        // leave another name behind.
        processor().loadFactoryPreset (4);
        click (EditorTestAccess::settingsButton (editor()));
        click (EditorTestAccess::settingsOverlay (editor())->resetAllButton);

        EXPECT_EQ (processor().currentPresetName, "INIT - Default");
        EXPECT_EQ (EditorTestAccess::presetTrigger (editor()).label, "INIT - Default");
        EXPECT_EQ (EditorTestAccess::presetTrigger (editor()).labelColour, juce::Colour (Palette::slate));
        // A parameter is read as well, since the name and the label could change without the
        // preset's values being loaded.
        EXPECT_FLOAT_EQ (processor().valueTreeState.getRawParameterValue ("ceiling")->load(), -1.0f);
    }

    TEST_F (EditorActions, OpenPresetsFolderHandsTheFolderToTheOpenerAsOneArgument)
    {
        click (EditorTestAccess::settingsButton (editor()));
        click (EditorTestAccess::settingsOverlay (editor())->openFolderButton);

        ASSERT_EQ (launches.size(), 1u);
        // Comparing whole arrays shows that the path is one element, so a folder name with spaces
        // in it is not split.
        EXPECT_EQ (launches[0], juce::StringArray ("xdg-open", TamsioProcessor::getPresetsFolder().getFullPathName()));
    }

    TEST_F (EditorActions, AboutLinksGoThroughTheOpenerAndLeaveThePanelOpen)
    {
        auto* about = EditorTestAccess::aboutOverlay (editor());
        // The logo is an area of the editor and not a button, so the press goes to the editor
        // itself, at the area's top-left corner.
        editor().mouseDown (testing_support::mouseEventAt (editor(), EditorTestAccess::logoArea (editor()).getPosition()));
        ASSERT_TRUE (about->isVisible());

        // The order fixes the indexes used below: launches[0] is the maker's link, [1] the site's
        // and [2] the manual's.
        for (auto* link : { &about->makerLink, &about->siteLink, &about->manualLink })
            click (*link);

        // Fatal, because the checks below index the list directly and would read past the end of a
        // shorter one.
        ASSERT_EQ (launches.size(), 3u);
        for (const auto& launch : launches)
        {
            ASSERT_EQ (launch.size(), 2);
            EXPECT_EQ (launch[0], "xdg-open");
            EXPECT_TRUE (launch[1].startsWith ("https://")) << launch[1];
        }
        EXPECT_TRUE (launches[2][1].endsWith ("/tamsio/manual"));
        // Both flags are false, so the site link is cut just before its last slash, and the manual
        // link must begin with what remains.
        EXPECT_TRUE (launches[2][1].startsWith (launches[1][1].upToLastOccurrenceOf ("/", false, false)))
            << "the manual lies on the product's site";
        EXPECT_TRUE (about->isVisible());
    }

    TEST_F (EditorActions, TheUpdatePanelOpensItsPagesThroughTheSameOpener)
    {
        auto& update = *EditorTestAccess::updateOverlay (editor());
        // Setting the state by hand saves running a check that fails; in this state the main
        // button opens a page.
        update.setState (UpdateModalState::CheckFailed, "", "");
        click (update.mainButton);

        ASSERT_EQ (launches.size(), 1u);
        EXPECT_EQ (launches[0][0], "xdg-open");
        EXPECT_TRUE (launches[0][1].startsWith ("https://")) << launches[0][1];
    }

    TEST_F (EditorActions, UndoAndRedoStepThroughTheUndoManager)
    {
        // Level mode 0 moves targetRms from -16 to -20, the two values that undo and redo switch
        // between below.
        processor().selectLevelMode (0);
        // The parameter tree records from its own timer.
        testing_support::pumpMessagesUntil ([this] { return processor().undoManager.canUndo(); });
        // The pointer leads to the parameter's live value, so each later load sees what undo or
        // redo has set.
        auto* target = processor().valueTreeState.getRawParameterValue ("targetRms");
        ASSERT_FLOAT_EQ (target->load(), -20.0f);

        // The tick enables each button once there is something to undo or redo.
        EditorTestAccess::tick (editor());
        click (EditorTestAccess::undoButton (editor()));
        EXPECT_FLOAT_EQ (target->load(), -16.0f);
        EditorTestAccess::tick (editor());
        click (EditorTestAccess::redoButton (editor()));
        EXPECT_FLOAT_EQ (target->load(), -20.0f);
    }
}
