#include "tests/editor/support/WindowManagerAtoms.h"

#ifdef _WIN32

// Windows has no window manager to stand in for.
void testing_support::createWindowManagerAtoms() {}

#else

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace testing_support
{
    void createWindowManagerAtoms()
    {
        if (auto* display = XOpenDisplay (nullptr))
        {
            for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                      "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                                      "_NET_WM_STATE_HIDDEN", "_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS" })
                XInternAtom (display, name, False);
            XFlush (display);
            XCloseDisplay (display);
        }
    }

    namespace
    {
        // Every editor test may be the first to touch the display, so the
        // atoms are made before any test runs. A bare X server resets, and
        // forgets its atoms, when its last client leaves: this connection stays
        // open for the whole run so that never happens between tests.
        struct WindowManagerAtomsEnvironment : ::testing::Environment
        {
            void SetUp() override
            {
                display = XOpenDisplay (nullptr);
                createWindowManagerAtoms();
            }

            void TearDown() override
            {
                if (display != nullptr)
                    XCloseDisplay (display);
                display = nullptr;
            }

            Display* display = nullptr;
        };

        [[maybe_unused]] const auto* const atomsEnvironment =
            ::testing::AddGlobalTestEnvironment (new WindowManagerAtomsEnvironment);
    }
}

#endif
