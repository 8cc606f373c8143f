#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

// The keyboard of an editor embedded in a host window. Every click puts the
// platform's input focus into the editor's window (the framework's peer takes
// it), where keys the editor does not use are lost to the host: Space would
// no longer play. So the editor's window keeps the input focus only while one
// of its components has the keyboard focus (a text field being edited, a
// dialog); otherwise it is given back to the host's window, and on X11 the
// editor's window stops asking for keys, so that those pressed with the
// pointer over it go up to the host's window too. Main thread only.
class EmbeddedKeyboardFocus : private juce::MouseListener,
                              private juce::FocusChangeListener
{
public:
    EmbeddedKeyboardFocus (juce::Component& editor, void* hostWindow);
    ~EmbeddedKeyboardFocus() override;

    // Gives the input focus back to the host's window when the editor holds
    // it without needing it.
    void settle();

    // The host's window to give the input focus to for an editor whose peer
    // was made inside a host's window; nullptr when it lies on the desktop.
    static void* hostWindowOf (juce::ComponentPeer& peer);

private:
    void mouseUp (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;

    bool editorNeedsKeys() const;
    bool editorWindowHasInputFocus() const;
    void takeKeysUnderThePointer (bool shouldTake) const;
    void giveInputFocusToHost() const;

    juce::Component& editor;
    void* const hostWindow;
    // The editor's window and whether it last was set to take keys there.
    std::pair<void*, bool> keysChosen { nullptr, true };
};
