/*
 * Opens the editor at a stored size, brings up a panel through simulated mouse input and writes a
 * picture of it. The fixture clears the presets folder on both sides of a test, so the library
 * lists the user presets which that test wrote. The tests check that a panel opened and that its
 * picture exists; they compare no pixels.
 */
#include "tests/editor/support/ActionTestDoubles.h"
#include "tests/editor/support/DisplayAvailability.h"
#include "tests/editor/support/EditorSnapshot.h"
#include "tests/editor/support/EditorTestAccess.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using testing_support::click;

    struct SnapshotSize
    {
        int width, height;
    };

    // The editor opens at its stored size and keeps it against a host for its
    // first ticks, so the size is stored before the window opens.
    struct StoredSize
    {
        explicit StoredSize (SnapshotSize size) { testing_support::storeEditorSize (size.width, size.height); }
    };

    class ActionPanelSnapshots : public ::testing::TestWithParam<SnapshotSize>
    {
    protected:
        void SetUp() override { TAMSIO_SKIP_WITHOUT_DISPLAY(); }

        ActionPanelSnapshots() : stored (GetParam()), open (GetParam().width, GetParam().height)
        {
            testing_support::clearPresetsFolder();
        }

        // Runs for skipped and failed tests too, so neither the preset files nor a 940 x 538 size
        // carries over to the next test.
        ~ActionPanelSnapshots() override
        {
            testing_support::clearPresetsFolder();
            testing_support::storeEditorSize (1140, 652);
        }

        TamsioEditor& editor() { return EditorTestAccess::of (open.editor()); }

        void snapshot (const juce::String& state)
        {
            // The size is part of the name, so the two runs of a test write separate files:
            // "library" at 940 x 538 becomes "actions-library-940x538".
            const auto name = "actions-" + state + "-" + juce::String (GetParam().width) + "x" + juce::String (GetParam().height);
            EXPECT_TRUE (open.writeSnapshot (name).existsAsFile()) << name;
        }

        // Must stay declared before `open`: members are built in declaration order, whatever the
        // initialiser list says, and the editor has to find the size already stored.
        StoredSize stored;
        testing_support::OpenEditor open;
    };

    TEST_P (ActionPanelSnapshots, PresetLibrary)
    {
        for (const char* name : { "Late Night Show", "Booth B" })
            TamsioProcessor::getPresetsFolder().getChildFile (juce::String (name) + ".tspreset").replaceWithText ("-");
        open.processor().loadFactoryPreset (2);
        click (EditorTestAccess::presetTrigger (editor()));
        // An assertion rather than an expectation, so that no picture is written of a panel that
        // stayed closed.
        ASSERT_TRUE (EditorTestAccess::presetOverlay (editor())->isVisible());
        snapshot ("library");

        // Scrolled to the user presets, with the pointer on the last row's delete box.
        auto* library = EditorTestAccess::presetOverlay (editor()).get();
        const auto list = library->getListArea();
        library->mouseWheelMove (testing_support::mouseEventAt (*library, list.getCentre()), { 0.0f, -100.0f, false, false, false });
        // Rows count from 0: with 12 rows the last is 11.
        const int last = static_cast<int> (library->getRows().size()) - 1;
        library->mouseMove (testing_support::mouseEventAt (*library, library->deleteBoxBounds (last).getCentre()));
        snapshot ("library-user-presets");
    }

    TEST_P (ActionPanelSnapshots, SettingsPanel)
    {
        click (EditorTestAccess::settingsButton (editor()));
        ASSERT_TRUE (EditorTestAccess::settingsOverlay (editor())->isVisible());
        snapshot ("settings");
    }

    TEST_P (ActionPanelSnapshots, AboutPanel)
    {
        // The logo is an area of the editor, not a button to click, so the press goes straight to
        // the editor's own handler.
        editor().mouseDown (testing_support::mouseEventAt (editor(), EditorTestAccess::logoArea (editor()).getCentre()));
        ASSERT_TRUE (EditorTestAccess::aboutOverlay (editor())->isVisible());
        snapshot ("about");
    }

    TEST_P (ActionPanelSnapshots, SaveDialog)
    {
        click (EditorTestAccess::presetTrigger (editor()));
        // The save button belongs to the preset library, which is therefore opened first.
        click (EditorTestAccess::presetOverlay (editor())->getSaveButton());
        ASSERT_NE (EditorTestAccess::activeDialog (editor()), nullptr);
        snapshot ("save-dialog");
    }

    // The suffix uses "x" because test names take only letters, digits and underscores, as in
    // "PresetLibrary/1140x652".
    INSTANTIATE_TEST_SUITE_P (Sizes, ActionPanelSnapshots, ::testing::Values (SnapshotSize { 1140, 652 }, SnapshotSize { 940, 538 }),
                              [] (const auto& info) { return std::to_string (info.param.width) + "x" + std::to_string (info.param.height); });
}
