/*
 * Finds out whether windows can be shown: always on Windows, elsewhere by opening and closing an X
 * connection.
 */
#include "tests/editor/support/DisplayAvailability.h"

#ifdef _WIN32

bool testing_support::displayAvailable() { return true; }

#else

#include <X11/Xlib.h>

bool testing_support::displayAvailable()
{
    static const bool available = []
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        XCloseDisplay (display);
        return true;
    }();
    return available;
}

#endif
