#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace testing_support
{
    // A desktop window that draws nowhere: a component inside it runs as it
    // does on screen, while the window only records the areas repainted, for
    // the test to draw into its own image as a window system would.
    class RecordingWindow : public juce::Component
    {
    public:
        explicit RecordingWindow (juce::Component& content);
        ~RecordingWindow() override;

        // The areas asked for since the last call, in window coordinates.
        juce::RectangleList<int> takeRepaints();

        // What a minimised window reports to JUCE.
        void setWindowMinimised (bool minimised);

        // Draws the areas asked for since the last call into picture (the
        // window's pixels so far), as a window system does; returns them.
        juce::RectangleList<int> paintRepaintsInto (juce::Image& picture);

        // A whole repaint of the window into a new image.
        juce::Image paintWhole();

    private:
        class Peer;
        juce::ComponentPeer* createNewPeer (int styleFlags, void* nativeWindowToAttachTo) override;

        juce::RectangleList<int> repaints;
        bool windowMinimised = false;
    };
}
