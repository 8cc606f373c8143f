// Windows has no X server to ask about windows.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace testing_support
{
    namespace
    {
        // A window that takes the keyboard focus asks the server which window
        // holds it and walks that window's parents. With test processes
        // sharing one display, that window may belong to another test and be
        // gone by the time it is asked about. A JUCE application ignores such
        // errors; a plug-in leaves them to its host; the test process, which
        // has neither, would otherwise die from Xlib's default handler.
        XErrorHandler otherErrors = nullptr;

        int ignoreVanishedWindows (Display* display, XErrorEvent* event)
        {
            if (event->error_code == BadWindow || otherErrors == nullptr)
                return 0;
            return otherErrors (display, event);
        }

        struct TolerantXErrorsEnvironment : ::testing::Environment
        {
            void SetUp() override { otherErrors = XSetErrorHandler (ignoreVanishedWindows); }
        };

        [[maybe_unused]] const auto* const tolerantXErrors =
            ::testing::AddGlobalTestEnvironment (new TolerantXErrorsEnvironment);
    }
}

#endif
