/*
 * Turns screen positions, key names and text into input events for the system's queue. Keys are
 * sent as virtual-key codes, a modifier being wrapped around the key it applies to, and mouse
 * events carry their own absolute position. Nothing is stored between calls, and sending doesn't
 * wait for a window to handle the events, so a test must run its message loop before it looks at
 * the result.
 */
#include "Win32Input.h"

#include <windows.h>

#include <cctype>
#include <cstring>

namespace
{
    void sendKey (WORD virtualKey, bool down)
    {
        INPUT input {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtualKey;
        input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        SendInput (1, &input, sizeof (INPUT));
    }

    void pressKey (WORD virtualKey, WORD modifier)
    {
        if (modifier != 0)
            sendKey (modifier, true);
        sendKey (virtualKey, true);
        sendKey (virtualKey, false);
        if (modifier != 0)
            sendKey (modifier, false);
    }

    WORD virtualKeyNamed (const char* name)
    {
        const struct { const char* name; WORD key; } keys[] = {
            { "Return", VK_RETURN }, { "Escape", VK_ESCAPE }, { "BackSpace", VK_BACK }, { "Delete", VK_DELETE },
            { "Home", VK_HOME }, { "End", VK_END }, { "Left", VK_LEFT }, { "Right", VK_RIGHT }, { "space", VK_SPACE },
        };
        for (const auto& k : keys)
            if (std::strcmp (k.name, name) == 0)
                return k.key;
        // Letters and digits have their upper-case ASCII code as virtual key, so "a" gives 0x41.
        // Longer names need a row in the table, as only the first character counts here.
        return static_cast<WORD> (std::toupper (static_cast<unsigned char> (name[0])));
    }

    void sendMouse (int x, int y, DWORD flags)
    {
        INPUT input {};
        input.type = INPUT_MOUSE;
        // Absolute positions run from 0 to 65535 across the primary screen: at a width of 1920, x
        // = 1919 gives 65535 and x = 960 gives 32785.
        input.mi.dx = MulDiv (x, 65535, GetSystemMetrics (SM_CXSCREEN) - 1);
        input.mi.dy = MulDiv (y, 65535, GetSystemMetrics (SM_CYSCREEN) - 1);
        input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
        SendInput (1, &input, sizeof (INPUT));
    }
}

void Win32Input::moveTo (int x, int y)
{
    sendMouse (x, y, 0);
}

void Win32Input::click (int x, int y)
{
    sendMouse (x, y, 0);
    sendMouse (x, y, MOUSEEVENTF_LEFTDOWN);
    sendMouse (x, y, MOUSEEVENTF_LEFTUP);
}

void Win32Input::key (const char* keyName, bool withControl)
{
    pressKey (virtualKeyNamed (keyName), withControl ? VK_CONTROL : 0);
}

void Win32Input::type (const std::string& text)
{
    for (const char c : text)
    {
        const auto letter = static_cast<unsigned char> (c);
        pressKey (c == ' ' ? VK_SPACE : static_cast<WORD> (std::toupper (letter)), std::isupper (letter) != 0 ? VK_SHIFT : 0);
    }
}

std::uintptr_t Win32Input::inputFocus() const
{
    // GetFocus sees only windows of the calling thread's message queue; focus in another thread or
    // process reads as 0.
    return reinterpret_cast<std::uintptr_t> (GetFocus());
}

bool Win32Input::focusIsWithin (std::uintptr_t window) const
{
    const auto focused = GetFocus();
    const auto parent = reinterpret_cast<HWND> (window);
    // IsChild covers descendants at any depth but not the window itself, hence the separate
    // comparison.
    return focused != nullptr && (focused == parent || IsChild (parent, focused));
}
