/*
 * Paints a component into an off-screen image and compares images pixel by pixel.
 */
#include "tests/editor/support/ViewRendering.h"

namespace testing_support
{
    juce::Image renderView (juce::Component& view, int width, int height)
    {
        view.setSize (width, height);
        // Cleared on creation, so pixels the view leaves unpainted are transparent, not random.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
        return image;
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        // Checked first, so the loops never read outside the second image.
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }
}
