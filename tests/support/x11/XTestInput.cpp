#include "XTestInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cctype>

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
    XSync (display, False);
}

void XTestInput::moveTo (int x, int y)
{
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

void XTestInput::key (const char* keysymName, bool withControl)
{
    const auto code = XKeysymToKeycode (display, XStringToKeysym (keysymName));
    const auto control = XKeysymToKeycode (display, XK_Control_L);
    if (withControl)
        XTestFakeKeyEvent (display, control, True, CurrentTime);
    XTestFakeKeyEvent (display, code, True, CurrentTime);
    XTestFakeKeyEvent (display, code, False, CurrentTime);
    if (withControl)
        XTestFakeKeyEvent (display, control, False, CurrentTime);
    sync();
}

void XTestInput::type (const std::string& text)
{
    const auto shift = XKeysymToKeycode (display, XK_Shift_L);
    for (const char c : text)
    {
        const char name[2] = { static_cast<char> (std::tolower (static_cast<unsigned char> (c))), 0 };
        const auto code = XKeysymToKeycode (display, c == ' ' ? XK_space : XStringToKeysym (name));
        const bool upper = std::isupper (static_cast<unsigned char> (c)) != 0;
        if (upper)
            XTestFakeKeyEvent (display, shift, True, CurrentTime);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        if (upper)
            XTestFakeKeyEvent (display, shift, False, CurrentTime);
    }
    sync();
}

unsigned long XTestInput::inputFocus() const
{
    Window focused = 0;
    int revertTo = 0;
    XGetInputFocus (display, &focused, &revertTo);
    return focused == PointerRoot ? 0 : focused;
}

bool XTestInput::focusIsWithin (unsigned long window) const
{
    for (Window w = inputFocus(); w != 0;)
    {
        if (w == window)
            return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (! XQueryTree (display, w, &root, &parent, &children, &count))
            return false;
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
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back (static_cast<std::uint32_t> (XGetPixel (image, column, row) & 0xffffff));
    XDestroyImage (image);
    return pixels;
}
