/*
 * Holds a processor and its editor in a real desktop window for a test, and writes pictures of the
 * editor as PNG files. The processor is prepared before the editor is made and released after the
 * editor is gone.
 */
#include "tests/editor/support/EditorSnapshot.h"

#include "editor/update/UpdateChecker.h"
#include "tests/editor/support/WindowManagerAtoms.h"
#include "tests/support/TestHelpers.h"

namespace testing_support
{
    // The comma operator creates the window manager atoms before the processor is built.
    OpenEditor::OpenEditor (int width, int height)
        : processorInstance ((createWindowManagerAtoms(), std::make_unique<TamsioProcessor>()))
    {
        processorInstance->prepareToPlay (48000.0, 512);
        // A check recorded just now: the editor starts none of its own, which
        // would ask the maker's real server and answer a test's own request.
        UpdateChecker::getLastCheckFile().replaceWithText (juce::String (juce::Time::currentTimeMillis()));
        editorInstance.reset (processorInstance->createEditorIfNeeded());
        editorInstance->addToDesktop (0);
        editorInstance->setVisible (true);
        setSize (width, height);
    }

    OpenEditor::~OpenEditor()
    {
        // The processor must forget the editor before it is deleted, or it would keep a pointer to
        // a dead object.
        processorInstance->editorBeingDeleted (editorInstance.get());
        editorInstance.reset();
        processorInstance->releaseResources();
    }

    void OpenEditor::setSize (int width, int height)
    {
        editorInstance->setSize (width, height);
        runPendingMessages();
    }

    juce::File OpenEditor::writeSnapshot (const juce::String& name)
    {
        runPendingMessages();
        // At scale 1.0 one image pixel is one unit of editor size, so a 1140 x 652 editor gives a
        // 1140 x 652 picture.
        const auto image = editorInstance->createComponentSnapshot (editorInstance->getLocalBounds(), true, 1.0f);
        const auto file = snapshotFolder().getChildFile (name + ".png");
        // FileOutputStream appends to an existing file, so an older picture has to go first.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
        return file;
    }

    juce::File snapshotFolder()
    {
        const juce::File folder (TAMSIO_SNAPSHOT_DIR);
        folder.createDirectory();
        return folder;
    }
}
