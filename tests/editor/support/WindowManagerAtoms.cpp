#include "tests/editor/support/WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace testing_support
{
    void createWindowManagerAtoms()
    {
        static Display* const display = XOpenDisplay (nullptr);
        static bool created = false;
        if (display == nullptr || created)
            return;

        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                  "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN", "_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS" })
            XInternAtom (display, name, False);

        XFlush (display);
        created = true;
    }

    namespace
    {
        struct CreatedBeforeMain
        {
            CreatedBeforeMain() { createWindowManagerAtoms(); }
        };

        const CreatedBeforeMain createdBeforeMain;
    }
}
