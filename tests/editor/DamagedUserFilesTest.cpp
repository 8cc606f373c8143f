/*
 * Opens the editor once for each kind of damage to its two user files and checks the opening time
 * and the window size.
 */
#include "editor/update/UpdateChecker.h"
#include "engine/TamsioProcessor.h"
#include "tests/support/DamagedUserFile.h"
#include "tests/support/TestHelpers.h"
#include "tests/editor/support/WindowManagerAtoms.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    void remove (const juce::File& file)
    {
        // The link test comes first because isDirectory() follows links: a link to a folder is
        // removed itself, while a real folder needs the recursive delete.
        if (file.isSymbolicLink() || ! file.isDirectory())
            file.deleteFile();
        else
            file.deleteRecursively();
    }
}

// The editor's opening reads the settings and the update check's record; with
// either damaged it opens as if the file were missing: at once, in a real
// window, at the default size.
TEST (DamagedUserFiles, TheEditorOpensAtOnceAtTheDefaultSize)
{
    testing_support::createWindowManagerAtoms();
    const auto settings = TamsioProcessor::getUiSettingsFile();
    const auto record = UpdateChecker::getLastCheckFile();
    constexpr juce::uint32 openingLimitMs = 2000;

    for (const auto& damage : testing_support::damagedUserFiles())
    {
        remove (settings);
        remove (record);
        // A kind of damage that cannot be made on this system is passed over; the next round or
        // the final cleanup removes what was half made.
        if (! damage.make (settings) || ! damage.make (record))
            continue;

        const auto start = juce::Time::getMillisecondCounter();
        auto processor = std::make_unique<TamsioProcessor>();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        editor->addToDesktop (0);
        editor->setVisible (true);
        // The elapsed time is checked as well, because building the editor blocks before this wait
        // begins: 1500 ms of building and 700 ms of pumping would still count as shown.
        const bool shown = testing_support::pumpMessagesUntil ([&] { return editor->isShowing(); }, openingLimitMs);
        const auto elapsedMs = juce::Time::getMillisecondCounter() - start;

        EXPECT_TRUE (shown) << damage.what;
        EXPECT_LT (elapsedMs, openingLimitMs) << damage.what;
        EXPECT_EQ (editor->getWidth(), 1140) << damage.what;
        EXPECT_EQ (editor->getHeight(), 652) << damage.what;

        // The processor must forget its active editor before the editor is destroyed, and it must
        // outlive the editor, which refers to it.
        processor->editorBeingDeleted (editor.get());
        editor.reset();
        processor.reset();
    }
    remove (settings);
    remove (record);
}
