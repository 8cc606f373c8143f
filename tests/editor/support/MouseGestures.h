#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

namespace testing_support
{
    // Mouse input delivered through a window's peer, as the window system
    // delivers it: the framework's main mouse source holds its buttons, and
    // the component under the mouse gets the events.
    class MouseGestures
    {
    public:
        explicit MouseGestures (juce::Component& topLevelWindow) : window (topLevelWindow) {}

        // Positions are in the window's own coordinates.
        void moveTo (juce::Point<int> position);
        void click (juce::Point<int> position);

        // Presses at from, moves through each point with the button held,
        // and, when release is true, lets go at the last one.
        void drag (juce::Point<int> from, std::initializer_list<juce::Point<int>> through, bool release = true);
        void release (juce::Point<int> position);

    private:
        void send (juce::Point<int> position, juce::ModifierKeys buttons);

        juce::Component& window;
    };
}
