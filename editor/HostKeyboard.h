#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keys belong to the host (Space plays, Return and the shortcuts are its own):
// a click on a button, slider, panel or view must not take the keyboard, or
// the next key would act on the control clicked last. Only a text field takes
// it, while the user edits it.
struct HostKeyboard
{
    // Neither the component nor any descendant but a text field takes the
    // keyboard, by a click or otherwise.
    static void keepFocusAwayFrom (juce::Component& component);
};
