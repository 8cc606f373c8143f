#pragma once

namespace testing_support
{
    // JUCE looks the window-manager atoms up without creating them when it
    // first opens the display; a bare X server with no window manager has
    // none, and JUCE would then send atom 0. Creating them before JUCE first
    // touches the display (any window, the desktop or its mouse sources)
    // avoids that; the atoms outlive the connection, as a window manager's would.
    void createWindowManagerAtoms();
}
