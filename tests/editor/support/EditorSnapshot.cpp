#include "tests/editor/support/EditorSnapshot.h"

#include "tests/support/TestHelpers.h"

#if ! JUCE_WINDOWS
 #include <X11/Xlib.h>
#endif

namespace testing_support
{
    // JUCE looks the window-manager atoms up without creating them; a bare X
    // server with no window manager has none, and JUCE then sends atom 0. The
    // connection stays open for the life of the process, as a window manager's
    // would: the server forgets its atoms when its last client leaves.
    static void createWindowManagerAtoms()
    {
       #if ! JUCE_WINDOWS
        static Display* const display = XOpenDisplay (nullptr);
        if (display != nullptr)
        {
            for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                      "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                                      "_NET_WM_STATE_HIDDEN", "_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS" })
                XInternAtom (display, name, False);
            XFlush (display);
        }
       #endif
    }

    OpenEditor::OpenEditor (int width, int height)
        : processorInstance ((createWindowManagerAtoms(), std::make_unique<TamsioProcessor>()))
    {
        processorInstance->prepareToPlay (48000.0, 512);
        editorInstance.reset (processorInstance->createEditorIfNeeded());
        editorInstance->addToDesktop (0);
        editorInstance->setVisible (true);
        setSize (width, height);
    }

    OpenEditor::~OpenEditor()
    {
        processorInstance->editorBeingDeleted (editorInstance.get());
        editorInstance.reset();
        processorInstance->releaseResources();
    }

    void OpenEditor::setSize (int width, int height)
    {
        editorInstance->setSize (width, height);
        pumpMessages (100);
    }

    juce::File OpenEditor::writeSnapshot (const juce::String& name)
    {
        pumpMessages (50);
        const auto image = editorInstance->createComponentSnapshot (editorInstance->getLocalBounds(), true, 1.0f);
        const auto file = snapshotFolder().getChildFile (name + ".png");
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
