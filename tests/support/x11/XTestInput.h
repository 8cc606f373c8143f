#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A user's mouse and keyboard on the X display, through the XTest extension:
// the X server delivers these as it delivers real input, clicks to the window
// under the pointer and keys to the window with the input focus. Positions
// are on the root window. Without a display or XTest, available() is false.
class XTestInput
{
public:
    XTestInput();
    ~XTestInput();

    XTestInput (const XTestInput&) = delete;
    XTestInput& operator= (const XTestInput&) = delete;

    bool available() const noexcept { return display != nullptr; }

    void moveTo (int x, int y);
    void click (int x, int y);
    // A key by its X keysym name ("Return", "space", "BackSpace", "a"), with
    // Control held when asked.
    void key (const char* keysymName, bool withControl = false);
    // Letters, digits and spaces, one key each (Shift for capitals).
    void type (const std::string& text);

    // The window with the input focus, 0 for none.
    unsigned long inputFocus() const;
    // Whether window is that window or one inside it.
    bool focusIsWithin (unsigned long window) const;

    // Where a window's top left corner lies on the root window.
    std::pair<int, int> rootPositionOf (unsigned long window) const;

    // The root window's pixels in this area, one 0xRRGGBB value each.
    std::vector<std::uint32_t> capture (int x, int y, int width, int height) const;

    // Runs the host's loop (runUntil runs it until its condition holds or its
    // own deadline passes, and says which) until the area's pixels have stayed
    // the same for a while: a window that draws on a timer has then drawn.
    using RunUntil = std::function<bool (const std::function<bool()>&)>;
    bool waitForStillArea (int x, int y, int width, int height, const RunUntil& runUntil) const;

private:
    void sync() const;

    struct _XDisplay* display = nullptr;
};
