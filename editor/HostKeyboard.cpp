/*
 * Walks a component tree from the top, switching keyboard focus off, and stops at each text field
 * it meets.
 */
#include "editor/HostKeyboard.h"

void HostKeyboard::keepFocusAwayFrom (juce::Component& component)
{
    if (dynamic_cast<juce::TextEditor*> (&component) != nullptr)
        return;

    component.setWantsKeyboardFocus (false);
    component.setMouseClickGrabsKeyboardFocus (false);
    for (auto* child : component.getChildren())
        keepFocusAwayFrom (*child);
}
