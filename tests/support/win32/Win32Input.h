#pragma once

#include <cstdint>
#include <string>

// A user's mouse and keyboard on Windows, through SendInput: the system
// delivers these as it delivers real input, clicks to the window under the
// pointer and keys to the window with the keyboard focus. Positions are on
// the screen; windows are HWNDs passed as integers.
class Win32Input
{
public:
    bool available() const noexcept { return true; }

    void moveTo (int x, int y);
    void click (int x, int y);
    // A key by the X keysym names the other platform's tests use ("Return",
    // "Escape", "BackSpace", "Delete", "Home", "End", "Left", "space", "a").
    void key (const char* keyName, bool withControl = false);
    // Letters, digits and spaces.
    void type (const std::string& text);

    // The window with the keyboard focus, 0 for none.
    std::uintptr_t inputFocus() const;
    bool focusIsWithin (std::uintptr_t window) const;
};
