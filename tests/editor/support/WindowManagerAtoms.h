#pragma once

namespace testing_support
{
    // JUCE looks the window-manager atoms up without creating them, once, when
    // it opens its X connection; a bare X server with no window manager has
    // none, and JUCE then sends atom 0, which the server refuses. The editor
    // tests create them before main (so before any JUCE connection), on a
    // connection that stays open for the life of the process, as a window
    // manager's would: the server forgets its atoms when its last client
    // leaves. Calling this again does nothing.
    void createWindowManagerAtoms();
}
