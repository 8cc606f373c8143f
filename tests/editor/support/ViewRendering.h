#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
    // What a component draws at width x height, painted into an image of its
    // own (no window needed).
    juce::Image renderView (juce::Component& view, int width, int height);

    // True when two images of the same size hold the same pixels.
    bool samePixels (const juce::Image& a, const juce::Image& b);
}
