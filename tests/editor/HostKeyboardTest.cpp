/*
 * Checks that the editor leaves the keyboard to the host except while a name is being typed. Mouse
 * clicks and key presses go in through the window, and the tests then look at the focused
 * component and at a small snapshot of the editor's state. Saving a preset writes real files, so
 * the presets folder is emptied around each test.
 */
#include "editor/TamsioEditor.h"
#include "tests/editor/support/ActionTestDoubles.h"
#include "tests/editor/support/DisplayAvailability.h"
#include "tests/editor/support/EditorSnapshot.h"
#include "tests/editor/support/EditorTestAccess.h"
#include "tests/editor/support/MouseGestures.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using Access = EditorTestAccess;

    // What a stray key could change in the editor.
    struct EditorState
    {
        // Each field can be changed by one of the buttons that the tests click: the view, the
        // master switch or the preset.
        bool fine, master;
        juce::String preset;
        bool operator== (const EditorState& other) const
        {
            return fine == other.fine && master == other.master && preset == other.preset;
        }
    };

    class HostKeyboard : public ::testing::Test
    {
    protected:
        void SetUp() override { TAMSIO_SKIP_WITHOUT_DISPLAY(); }

        // Runs after open has been constructed, so files present by then are removed too. The
        // destructor clears again, so a saved preset does not reach the next test.
        HostKeyboard() { testing_support::clearPresetsFolder(); }
        ~HostKeyboard() override { testing_support::clearPresetsFolder(); }

        TamsioEditor& editor() { return Access::of (open.editor()); }

        // Returns copies, so a snapshot taken earlier keeps its values while the editor changes.
        EditorState state()
        {
            return { Access::fineTuneMode (editor()), Access::masterButton (editor()).getToggleState(),
                     open.processor().currentPresetName };
        }

        // A key as the window system delivers it: to the window's peer, which
        // hands it to the component with the keyboard focus, or to the window.
        void press (const juce::KeyPress& key)
        {
            // The peer exists only while the editor is in a window on the desktop, and the next
            // line depends on it.
            ASSERT_NE (editor().getPeer(), nullptr);
            editor().getPeer()->handleKeyPress (key);
            testing_support::runPendingMessages();
        }

        void clickOn (juce::Component& target)
        {
            // The target's centre is converted to editor coordinates, because the gesture is made
            // on the editor as a whole.
            testing_support::MouseGestures (editor()).click (editor().getLocalPoint (&target, target.getLocalBounds().getCentre()));
            testing_support::runPendingMessages();
        }

        testing_support::OpenEditor open;
    };

    // Walks the whole tree, hidden children included, and extends the path at each level so a
    // failure shows where the component sits. Text editors are the one exception, and their
    // children are skipped with them.
    void expectNoneTakesTheKeyboard (juce::Component& component, const juce::String& path)
    {
        if (dynamic_cast<juce::TextEditor*> (&component) != nullptr)
            return;
        EXPECT_FALSE (component.getWantsKeyboardFocus()) << path;
        for (auto* child : component.getChildren())
            expectNoneTakesTheKeyboard (*child, path + " / " + child->getName() + " " + typeid (*child).name());
    }
}

TEST_F (HostKeyboard, NoControlViewOrPanelTakesTheKeyboard)
{
    expectNoneTakesTheKeyboard (editor(), "editor");
    // Repeated after the switch, in case changing the view alters a focus setting or adds a
    // component.
    Access::toggleFineTuneMode (editor());
    expectNoneTakesTheKeyboard (editor(), "editor in the fine-tune view");
}

TEST_F (HostKeyboard, SpaceAndReturnAfterClicksChangeNothing)
{
    juce::Component* const targets[] = { &Access::prevPresetButton (editor()), &Access::nextPresetButton (editor()),
                                         &Access::fineTuneButton (editor()), &Access::masterButton (editor()) };
    for (auto* target : targets)
    {
        clickOn (*target);
        // Taken after the click, since the click itself is meant to change the preset, view or
        // master switch; only the keys must change nothing.
        const auto before = state();
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr) << "a click took the keyboard";
        for (const auto& key : { juce::KeyPress (juce::KeyPress::spaceKey), juce::KeyPress (juce::KeyPress::returnKey),
                                 juce::KeyPress ('a', {}, 'a') })
            press (key);
        EXPECT_TRUE (state() == before) << "a key acted on " << typeid (*target).name();
    }
}

// Follows the keyboard through a whole save: taken on opening, kept through clicks, used for
// editing, and released on Return.
TEST_F (HostKeyboard, TheNameFieldTakesTheKeyboardWhileTheDialogIsOpenAndGivesItBack)
{
    clickOn (Access::prevPresetButton (editor()));
    clickOn (Access::presetTrigger (editor()));
    clickOn (Access::presetOverlay (editor())->getSaveButton());
    auto* dialog = Access::activeDialog (editor());
    ASSERT_NE (dialog, nullptr);
    auto* field = dialog->getTextEditor ("name");
    EXPECT_TRUE (field->hasKeyboardFocus (false)) << "the field has the keyboard as the dialog opens";

    // A click beside the field keeps it the keyboard; one on it keeps it too.
    clickOn (*dialog);
    EXPECT_TRUE (field->hasKeyboardFocus (false));
    clickOn (*field);
    EXPECT_TRUE (field->hasKeyboardFocus (false));

    // Selects all, so the typed name replaces whatever text the field opened with.
    press (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
    for (const auto c : juce::String ("Take 2"))
        press (juce::KeyPress (c, {}, c));
    // Home and Delete turn "Take 2" into "ake 2". End and Left then put the caret before the 2,
    // and Backspace removes the space, leaving "ake2".
    press (juce::KeyPress (juce::KeyPress::homeKey));
    press (juce::KeyPress (juce::KeyPress::deleteKey));
    press (juce::KeyPress (juce::KeyPress::endKey));
    press (juce::KeyPress (juce::KeyPress::leftKey));
    press (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_EQ (field->getText(), "ake2");

    press (juce::KeyPress (juce::KeyPress::returnKey));
    // Return both writes the file and makes the new preset the current one.
    EXPECT_TRUE (TamsioProcessor::getPresetsFolder().getChildFile ("ake2.tspreset").existsAsFile());
    EXPECT_EQ (open.processor().currentPresetName, "ake2");
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr) << "the keyboard was not given back";

    // Back with the host, the next Return acts on nothing.
    const auto before = state();
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (state() == before);
}

TEST_F (HostKeyboard, EscapeInTheNameFieldCancels)
{
    clickOn (Access::presetTrigger (editor()));
    clickOn (Access::presetOverlay (editor())->getSaveButton());
    // Types a character first, so there is a name that a wrong save could have used.
    press (juce::KeyPress ('x', {}, 'x'));
    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (Access::activeDialog (editor())->isVisible());
    // Relies on the fixture having emptied the folder: any file found here would come from this
    // dialog.
    EXPECT_TRUE (TamsioProcessor::getPresetsFolder().findChildFiles (juce::File::findFiles, false).isEmpty());
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
}
