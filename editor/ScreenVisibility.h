#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Whether a component's pixels can reach the screen: it is showing, its
// window is not minimised and, on Linux, its X window and every window above
// it are mapped. A host that closes a plug-in window by unmapping its own
// window leaves the plug-in's child window mapped and JUCE still showing.
class ScreenVisibility
{
public:
    static bool isOnScreen (const juce::Component& component);

private:
    // False only when the window system says the native window is not viewable.
    static bool nativeWindowViewable (void* nativeHandle);
};
