/*
 * Turns gestures into raw mouse events on the window's peer. An event carries only a position and
 * the buttons held, so a press or a release shows as a change of buttons from one event to the
 * next.
 */
#include "tests/editor/support/MouseGestures.h"

namespace testing_support
{
    void MouseGestures::send (juce::Point<int> position, juce::ModifierKeys buttons)
    {
        auto* peer = window.getPeer();
        // A window that is not on the desktop has no peer, and the gesture is then dropped
        // silently.
        if (peer == nullptr)
            return;

        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    void MouseGestures::moveTo (juce::Point<int> position)
    {
        send (position, juce::ModifierKeys());
    }

    void MouseGestures::click (juce::Point<int> position)
    {
        moveTo (position);
        send (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        release (position);
    }

    void MouseGestures::drag (juce::Point<int> from, std::initializer_list<juce::Point<int>> through, bool releaseAtEnd)
    {
        moveTo (from);
        const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
        send (from, held);

        // Tracks the release point: from (10, 10) through (20, 10) and (30, 10) it ends at (30,
        // 10), and with an empty list at the start.
        auto last = from;
        for (const auto point : through)
        {
            send (point, held);
            last = point;
        }

        if (releaseAtEnd)
            release (last);
    }

    void MouseGestures::release (juce::Point<int> position)
    {
        send (position, juce::ModifierKeys());
    }
}
