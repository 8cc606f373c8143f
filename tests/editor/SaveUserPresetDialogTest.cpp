/*
 * Drives the dialog that saves a user preset, through real button clicks and key presses in an
 * open editor, and checks what reaches the disk and the screen. A typical test opens the preset
 * library, presses its save button, types a name and answers the dialog. It then compares the
 * files in the presets folder, the processor's current preset name, the trigger's label and the
 * title of any notice. The presets folder is shared by all tests here, so the fixture clears it
 * before and after each one. Answers given to a dialog can arrive on a later message, so pending
 * messages are run before such results are read.
 */
#include "editor/controls/Palette.h"
#include "tests/editor/support/ActionTestDoubles.h"
#include "tests/editor/support/DisplayAvailability.h"
#include "tests/editor/support/EditorSnapshot.h"
#include "tests/editor/support/EditorTestAccess.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
    using testing_support::click;

    // Gives each test its own open editor and processor and an empty presets folder, plus helpers
    // that take the user's path through the dialog.
    class SaveUserPresetDialog : public ::testing::Test
    {
    protected:
        // A skip raised in SetUp keeps the test body from running, though the constructor has
        // already run by then.
        void SetUp() override { TAMSIO_SKIP_WITHOUT_DISPLAY(); }

        SaveUserPresetDialog() { testing_support::clearPresetsFolder(); }
        ~SaveUserPresetDialog() override
        {
            // This runs while the editor is still open, since members are destroyed after the
            // destructor's body. The stored size goes back to a fixed value because a test here
            // chooses another window size.
            testing_support::clearPresetsFolder();
            testing_support::storeEditorSize (1140, 652);
        }

        TamsioEditor& editor() { return EditorTestAccess::of (open.editor()); }
        TamsioProcessor& processor() { return open.processor(); }

        // Opens the dialog the way the user does: the library's footer button.
        EditorDialog& openDialog()
        {
            // The trigger comes first, because the save button sits in the library that this click
            // opens.
            click (EditorTestAccess::presetTrigger (editor()));
            click (EditorTestAccess::presetOverlay (editor())->getSaveButton());
            auto* dialog = EditorTestAccess::activeDialog (editor());
            // Thrown rather than dereferenced: the test fails, not the suite.
            if (dialog == nullptr)
                throw std::runtime_error ("the save dialog did not open");
            return *dialog;
        }

        // Types a name and presses Save, but does not answer a question that may follow. A test
        // that expects one has to look for it and click its button itself.
        void saveTyped (const juce::String& typed)
        {
            auto& dialog = openDialog();
            // setText replaces the suggested name in the field, so the typed text is the whole
            // name.
            dialog.getTextEditor ("name")->setText (typed);
            click (*dialog.getButton ("Save"));
        }

        // The dialog on top after the save: a notice, or nothing.
        juce::String noticeTitle()
        {
            // A closed dialog can still be returned here while hidden, so its visibility decides
            // whether the user sees a notice.
            auto* dialog = EditorTestAccess::activeDialog (editor());
            return dialog != nullptr && dialog->isVisible() ? dialog->getTitle() : juce::String();
        }

        static juce::StringArray presetFiles()
        {
            juce::StringArray names;
            // The pattern takes files of any extension, so a leftover file under another name
            // would also fail a comparison.
            for (const auto& entry : juce::RangedDirectoryIterator (TamsioProcessor::getPresetsFolder(), false, "*"))
                names.add (entry.getFile().getFileName());
            // A directory is listed in no fixed order, so the names are sorted to make the lists
            // comparable.
            names.sort (false);
            return names;
        }

        // Owns the editor and the processor that the accessors above refer to. It is constructed
        // before the fixture's constructor body, so the folder is cleared with the editor already
        // open.
        testing_support::OpenEditor open;
    };

    TEST_F (SaveUserPresetDialog, OpensInsideTheEditorWithItsTextsAndClosesTheLibrary)
    {
        auto& dialog = openDialog();

        EXPECT_EQ (dialog.getParentComponent(), &editor()) << "a child of the editor, not a desktop window";
        EXPECT_FALSE (dialog.isOnDesktop());
        EXPECT_EQ (dialog.getBounds(), editor().getLocalBounds());
        EXPECT_EQ (dialog.getTitle(), "Save User Preset");
        EXPECT_EQ (dialog.getMessage(), "Enter a name for this preset:");
        // The suggested name is also the name of the existing file in OverwriteQuestion.
        EXPECT_EQ (dialog.getTextEditorContents ("name"), "My Broadcast Voice");
        EXPECT_NE (dialog.getButton ("Save"), nullptr);
        EXPECT_NE (dialog.getButton ("Cancel"), nullptr);
        EXPECT_FALSE (EditorTestAccess::presetOverlay (editor())->isVisible());
        EXPECT_FALSE (EditorTestAccess::presetTrigger (editor()).open);

        // A second size is needed to tell a dialog that follows the editor from one that was only
        // sized once on opening.
        EditorTestAccess::windowSizeChosen (editor(), 1360, 778);
        EXPECT_EQ (dialog.getBounds(), editor().getLocalBounds()) << "it follows the window's size";
    }

    // One typed name with everything the save should leave behind. In the rows where nothing is
    // written, the current name is the one the processor had before.
    struct SaveCase
    {
        const char* typed;
        const char* expectedFile;     // nullptr: nothing written
        const char* expectedCurrent;
        const char* expectedNotice;   // "" : no notice
        const char* why;
    };

    // The fixture already derives from Test, so the parameter comes from WithParamInterface;
    // TestWithParam would bring in a second Test base.
    class SaveTypedName : public SaveUserPresetDialog, public ::testing::WithParamInterface<SaveCase> {};

    TEST_P (SaveTypedName, SavesUnderTheFileNameRuleAndShowsTheSavedName)
    {
        const auto& save = GetParam();
        saveTyped (save.typed);

        // The whole folder is compared, so a second file written beside the expected one fails as
        // well.
        if (save.expectedFile != nullptr)
            EXPECT_EQ (presetFiles(), juce::StringArray (save.expectedFile)) << save.why;
        else
            EXPECT_TRUE (presetFiles().isEmpty()) << save.why;
        EXPECT_EQ (processor().currentPresetName, juce::String (save.expectedCurrent)) << save.why;
        // The label must agree with the processor's name in every row, including those that save
        // nothing.
        EXPECT_EQ (EditorTestAccess::presetTrigger (editor()).label, juce::String (save.expectedCurrent));
        EXPECT_EQ (noticeTitle(), juce::String (save.expectedNotice)) << save.why;
        // Only this notice has to quote the name, since it is shown when the saved name is not the
        // one typed.
        if (juce::String (save.expectedNotice) == "Preset Saved")
            EXPECT_TRUE (EditorTestAccess::activeDialog (editor())->getMessage().contains (save.expectedCurrent));
    }

    // In "../Show: A/B" the leading dots go and each slash and the colon become _, which gives
    // "_Show_ A_B". Trimming blanks alone brings no notice, but replaced characters do. A name of
    // blanks is passed over silently, while " ..~ " held characters that were all removed, so the
    // user is told.
    INSTANTIATE_TEST_SUITE_P (
        Table, SaveTypedName,
        ::testing::Values (
            SaveCase { "  My Voice ", "My Voice.tspreset", "My Voice", "", "blanks around the name are trimmed" },
            SaveCase { "   ", nullptr, "INIT - Default", "", "a blank name saves nothing and says nothing" },
            SaveCase { "Podcast Host", "Podcast Host.tspreset", "Podcast Host", "", "a factory name is a user preset too" },
            SaveCase { "../Show: A/B", "_Show_ A_B.tspreset", "_Show_ A_B", "Preset Saved",
                       "separators and rejected characters become _, and the user is told the saved name" },
            SaveCase { " ..~ ", nullptr, "INIT - Default", "Preset Not Saved", "nothing of the name is left" }));

    TEST_F (SaveUserPresetDialog, TheTriggerShowsTheSavedNameInItsGroupColour)
    {
        // The name is shared with a factory preset, and the label takes the accent colour; a name
        // of the user's own takes lavender. Saving both in one test also shows that the colour
        // changes with the name.
        saveTyped ("Podcast Host");
        EXPECT_EQ (EditorTestAccess::presetTrigger (editor()).labelColour, juce::Colour (Palette::accent));

        saveTyped ("  My Voice ");
        EXPECT_EQ (EditorTestAccess::presetTrigger (editor()).labelColour, juce::Colour (Palette::lavender));
    }

    TEST_F (SaveUserPresetDialog, ANameThatDiffersOnlyInCaseReplacesThatPresetUnderItsSpelling)
    {
        saveTyped ("My Voice");
        saveTyped ("my voice");
        // An assertion that stops the test, because the next line dereferences the dialog.
        ASSERT_EQ (noticeTitle(), "Replace Preset?");
        click (*EditorTestAccess::activeDialog (editor())->getButton ("Replace"));
        testing_support::runPendingMessages();

        // One file under the first spelling is left. On a file system that tells cases apart, a
        // plain write of the typed name would have left two.
        EXPECT_EQ (presetFiles(), juce::StringArray ("My Voice.tspreset"));
        EXPECT_EQ (processor().currentPresetName, "My Voice");
        EXPECT_EQ (noticeTitle(), "Preset Saved");
        // The notice quotes the existing spelling, "My Voice", and not the typed "my voice".
        EXPECT_TRUE (EditorTestAccess::activeDialog (editor())->getMessage().contains ("\"My Voice\""));
    }

    // An existing preset stands for one the user saved with a learned profile:
    // its bytes must survive every answer but Replace.
    class OverwriteQuestion : public SaveUserPresetDialog
    {
    protected:
        // The base constructor has just cleared the folder, so it is created again before the file
        // is put in it. The current name is set to something no test here types, so an unwanted
        // change shows.
        OverwriteQuestion()
        {
            TamsioProcessor::getPresetsFolder().createDirectory();
            existingFile().replaceWithText (oldContent);
            processor().currentPresetName = "Radio Promo";
        }

        static juce::File existingFile() { return TamsioProcessor::getPresetsFolder().getChildFile ("My Broadcast Voice.tspreset"); }
        // Plain text and not a real preset: the tests compare it whole to see whether the file was
        // written over.
        static constexpr const char* oldContent = "the user's own preset";

        // Returns null for a hidden dialog or one with another title, so the result answers
        // whether the question is asked and also gives the dialog to click. It looks the dialog up
        // on each call, so call it again after every save.
        EditorDialog* question()
        {
            auto* dialog = EditorTestAccess::activeDialog (editor());
            return dialog != nullptr && dialog->isVisible() && dialog->getTitle() == "Replace Preset?" ? dialog : nullptr;
        }
    };

    TEST_F (OverwriteQuestion, IsAskedExactlyWhenTheFileNameRuleMakesTheNamesTheSame)
    {
        // The comparison is made on the finished file name, not on the typed text: "My Broadcast
        // Voice." loses its dot and then meets the existing file.
        const struct { const char* typed; bool asked; const char* why; } cases[] = {
            { "My Broadcast Voice", true, "the same name" },
            { "my broadcast VOICE", true, "another case is the same preset" },
            { "  My Broadcast Voice  ", true, "blanks around it are trimmed away" },
            { "My Broadcast Voice.", true, "a trailing dot is dropped from file names" },
            { "My Broadcast Voice 2", false, "a new name" },
            { "My Broadcast", false, "a prefix is another name" },
        };
        for (const auto& c : cases)
        {
            saveTyped (c.typed);
            EXPECT_EQ (question() != nullptr, c.asked) << c.why;
            if (auto* asked = question())
            {
                // The question names the preset on disk, so typing "my broadcast VOICE" still asks
                // about "My Broadcast Voice".
                EXPECT_EQ (asked->getMessage(), "\"My Broadcast Voice\" already exists. Replace it?") << c.why;
                // The question is cancelled and its answer delivered before the next row opens the
                // dialog again.
                click (*asked->getButton ("Cancel"));
                testing_support::runPendingMessages();
            }
            // The rows that are not asked about do write a file. It is removed so that each row
            // starts with the existing preset alone.
            for (const auto& file : presetFiles())
                if (file != "My Broadcast Voice.tspreset")
                    TamsioProcessor::getPresetsFolder().getChildFile (file).deleteFile();
        }
        // Checked after all rows: neither the cancelled questions nor the saves under other names
        // touched the old bytes.
        EXPECT_EQ (existingFile().loadFileAsString(), oldContent);
    }

    TEST_F (OverwriteQuestion, CancelOrEscapeWriteNothingAndReplaceWritesThePreset)
    {
        saveTyped ("my broadcast voice");
        ASSERT_NE (question(), nullptr);
        click (*question()->getButton ("Cancel"));
        testing_support::runPendingMessages();
        EXPECT_EQ (existingFile().loadFileAsString(), oldContent);
        EXPECT_EQ (processor().currentPresetName, "Radio Promo") << "a cancelled save changes nothing";

        saveTyped ("My Broadcast Voice");
        ASSERT_NE (question(), nullptr);
        // True means the dialog used the key; Escape must then have the same effect as Cancel.
        EXPECT_TRUE (question()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        testing_support::runPendingMessages();
        EXPECT_EQ (existingFile().loadFileAsString(), oldContent);

        saveTyped ("My Broadcast Voice");
        ASSERT_NE (question(), nullptr);
        click (*question()->getButton ("Replace"));
        testing_support::runPendingMessages();
        // Both refusals left the old text in place, so this difference comes from the Replace
        // answer alone.
        EXPECT_NE (existingFile().loadFileAsString(), oldContent);
        EXPECT_EQ (presetFiles(), juce::StringArray ("My Broadcast Voice.tspreset"));
        EXPECT_EQ (processor().currentPresetName, "My Broadcast Voice");
        EXPECT_EQ (EditorTestAccess::presetTrigger (editor()).label, "My Broadcast Voice");
    }

    TEST_F (SaveUserPresetDialog, CancelAndEscapeSaveNothing)
    {
        processor().currentPresetName = "Radio Promo";

        click (*openDialog().getButton ("Cancel"));
        // The cancelled dialog is still returned here, only hidden.
        EXPECT_FALSE (EditorTestAccess::activeDialog (editor())->isVisible());

        // Opening the dialog again right after a cancel also shows that the first one does not
        // block the next.
        EXPECT_TRUE (openDialog().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        testing_support::runPendingMessages();

        EXPECT_TRUE (presetFiles().isEmpty());
        EXPECT_EQ (processor().currentPresetName, "Radio Promo");
        EXPECT_EQ (noticeTitle(), "");
    }

    TEST_F (SaveUserPresetDialog, ReturnInTheNameFieldSaves)
    {
        auto& dialog = openDialog();
        auto* field = dialog.getTextEditor ("name");
        field->setText ("Keyed");

        // The field leaves Return to the dialog, as the framework passes an
        // unused key up to the parent.
        EXPECT_FALSE (field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        // The two calls stand in for the framework's key routing: the field refuses the key first,
        // then the dialog accepts it and saves.
        EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        testing_support::runPendingMessages();

        EXPECT_EQ (presetFiles(), juce::StringArray ("Keyed.tspreset"));
    }

    TEST_F (SaveUserPresetDialog, AFailedWriteTellsTheUserAndKeepsTheCurrentName)
    {
        // A plain file where the presets folder should be: nothing can be written into it.
        const auto folder = TamsioProcessor::getPresetsFolder();
        // The directory has to go first, since a file cannot take the path while a directory is
        // there.
        folder.deleteRecursively();
        ASSERT_TRUE (folder.replaceWithText ("in the way"));
        processor().currentPresetName = "Radio Promo";

        saveTyped ("Lost");

        EXPECT_EQ (noticeTitle(), "Preset Not Saved");
        EXPECT_EQ (processor().currentPresetName, "Radio Promo");
        // A save that fails must leave the trigger and the processor on the same old name.
        EXPECT_EQ (EditorTestAccess::presetTrigger (editor()).label, "Radio Promo");

        // The blocking file is removed so that the path is free for a folder again.
        folder.deleteFile();
    }

    TEST_F (SaveUserPresetDialog, TheLibraryListsTheSavedPresetAfterwards)
    {
        // Saved in the reverse of the expected order, and with mixed case: sorting by character
        // code would put "Zeta" before "alpha", so the list has to ignore case.
        saveTyped ("Zeta");
        saveTyped ("alpha");

        click (EditorTestAccess::presetTrigger (editor()));
        const auto& rows = EditorTestAccess::presetOverlay (editor())->getRows();
        // Stops the test on a shorter list, where size() - 3 would wrap around as an unsigned
        // number.
        ASSERT_GE (rows.size(), 3u);
        // The user's group comes last: its header is third from the end, followed by the two saved
        // presets.
        const auto& header = rows[rows.size() - 3];
        EXPECT_TRUE (header.isHeader);
        EXPECT_EQ (header.name, "USER PRESETS");
        EXPECT_EQ (rows[rows.size() - 2].name, "alpha");
        EXPECT_EQ (rows.back().name, "Zeta");
        EXPECT_EQ (rows.back().description, "User Preset (.tspreset)");
    }

    TEST_F (SaveUserPresetDialog, AResultArrivingAfterTheEditorClosedChangesNothing)
    {
        {
            // A second editor in its own scope, so that it closes at the brace while its dialog's
            // answer is still waiting.
            testing_support::OpenEditor other;
            auto& otherEditor = EditorTestAccess::of (other.editor());
            click (EditorTestAccess::presetTrigger (otherEditor));
            click (EditorTestAccess::presetOverlay (otherEditor)->getSaveButton());
            EditorTestAccess::activeDialog (otherEditor)->dismiss (1); // Save, reported on a later message
        }
        // Delivers the waiting Save answer after its editor is gone. If it were still acted on,
        // the suggested name would be written and the folder would not be empty.
        testing_support::runPendingMessages();

        EXPECT_TRUE (presetFiles().isEmpty());
    }
}
