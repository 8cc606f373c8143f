/*
 * Sends synthetic input over its own connection to the X server and reads back focus, positions
 * and pixels. The connection is opened once and kept only if XTest is there, so a non-null display
 * stands for both; the other methods use it unchecked, and callers must ask available() first.
 * Input methods end with a sync, after which the server has processed the events, though the
 * receiving program may not have handled them yet. Waiting for a drawn result is done by comparing
 * repeated captures while the host's loop runs.
 */
#include "XTestInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cctype>
#include <chrono>

XTestInput::XTestInput()
{
    display = XOpenDisplay (nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (display != nullptr && ! XTestQueryExtension (display, &event, &error, &major, &minor))
    {
        XCloseDisplay (display);
        display = nullptr;
    }
}

XTestInput::~XTestInput()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

void XTestInput::sync() const
{
    // XSync sends the buffered requests and waits until the server has processed them; False keeps
    // events already queued on this connection.
    XSync (display, False);
}

void XTestInput::moveTo (int x, int y)
{
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
    sync();
}

void XTestInput::click (int x, int y)
{
    moveTo (x, y);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    sync();
}

namespace
{
    // One press and release, with a modifier key (0 for none) held around it.
    void pressKey (Display* display, unsigned long keysym, unsigned long modifierKeysym)
    {
        // A keycode names a physical key, the same for "a" and "A", so capitals come only from the
        // Shift held around it.
        const auto code = XKeysymToKeycode (display, keysym);
        const auto modifier = modifierKeysym != 0 ? XKeysymToKeycode (display, modifierKeysym) : 0;
        if (modifier != 0)
            XTestFakeKeyEvent (display, modifier, True, CurrentTime);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        if (modifier != 0)
            XTestFakeKeyEvent (display, modifier, False, CurrentTime);
    }
}

void XTestInput::key (const char* keysymName, bool withControl)
{
    pressKey (display, XStringToKeysym (keysymName), withControl ? XK_Control_L : 0);
    sync();
}

void XTestInput::type (const std::string& text)
{
    for (const char c : text)
    {
        const auto letter = static_cast<unsigned char> (c);
        const char name[2] = { static_cast<char> (std::tolower (letter)), 0 };
        pressKey (display, c == ' ' ? XK_space : XStringToKeysym (name), std::isupper (letter) != 0 ? XK_Shift_L : 0);
    }
    sync();
}

unsigned long XTestInput::inputFocus() const
{
    Window focused = 0;
    int revertTo = 0;
    XGetInputFocus (display, &focused, &revertTo);
    // PointerRoot means that focus follows the pointer, so no particular window holds it.
    return focused == PointerRoot ? 0 : focused;
}

bool XTestInput::focusIsWithin (unsigned long window) const
{
    // Climbs from the focused window through its parents: with focus in C inside B inside A,
    // asking for A compares C, B, then A. The climb stops below the root window.
    for (Window w = inputFocus(); w != 0;)
    {
        if (w == window)
            return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (! XQueryTree (display, w, &root, &parent, &children, &count))
            return false;
        // Xlib allocates the child list on each query, and it must be freed although only the
        // parent is used.
        if (children != nullptr)
            XFree (children);
        w = parent == root ? 0 : parent;
    }
    return false;
}

std::pair<int, int> XTestInput::rootPositionOf (unsigned long window) const
{
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return { x, y };
}

std::vector<std::uint32_t> XTestInput::capture (int x, int y, int width, int height) const
{
    std::vector<std::uint32_t> pixels;
    auto* image = XGetImage (display, DefaultRootWindow (display), x, y, static_cast<unsigned> (width),
                             static_cast<unsigned> (height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;

    pixels.reserve (static_cast<size_t> (width) * static_cast<size_t> (height));
    // Row by row: with a width of 100, the pixel at column 3, row 2 lands at index 203. The mask
    // drops bits above the 24 colour bits.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back (static_cast<std::uint32_t> (XGetPixel (image, column, row) & 0xffffff));
    XDestroyImage (image);
    return pixels;
}

bool XTestInput::waitForStillArea (int x, int y, int width, int height, const RunUntil& runUntil) const
{
    using Clock = std::chrono::steady_clock;
    constexpr auto stillFor = std::chrono::milliseconds (300);  // several of a 33 ms timer's ticks

    auto last = capture (x, y, width, height);
    auto lastChange = Clock::now();
    // The condition refers to this function's locals, so runUntil must finish calling it before it
    // returns.
    return runUntil ([&]
    {
        auto now = capture (x, y, width, height);
        // A failed capture counts as a change; otherwise a run of empty captures would pass for a
        // still area. If the last change is seen at 200 ms, the wait can succeed from 500 ms on.
        if (now != last || now.empty())
        {
            last = std::move (now);
            lastChange = Clock::now();
        }
        return Clock::now() - lastChange >= stillFor;
    });
}
