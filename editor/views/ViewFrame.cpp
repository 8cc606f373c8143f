/*
 * Holds the drawing steps the card views share: a panel with an outline, and a meter fill that
 * sits one pixel inside it.
 */
#include "editor/views/ViewFrame.h"

#include "editor/controls/Palette.h"

void drawViewFrame (juce::Graphics& g, int width, int height, float cornerRadius, juce::Colour outline)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);

    g.setColour (juce::Colour (Palette::panel));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerRadius);

    g.setColour (outline);
    // A one-pixel stroke is centred on its path, so the half-pixel inset makes it cover exactly
    // the outermost pixels.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), cornerRadius, 1.0f);
}

void fillHorizontalBar (juce::Graphics& g, int width, int height, float fillWidth, bool active)
{
    if (fillWidth <= 1.0f)
        return;

    // The gradient is tied to the component's width, so a longer fill uncovers more colours
    // instead of stretching them.
    if (active)
        g.setGradientFill (juce::ColourGradient (juce::Colour (Palette::violetDeep), 0.0f, 0.0f,
                                                 juce::Colour (Palette::violetLight), static_cast<float> (width), 0.0f,
                                                 false));
    else
        g.setColour (juce::Colour (Palette::dim).withAlpha (static_cast<juce::uint8> (0x66)));

    g.fillRoundedRectangle (1.0f, 1.0f, fillWidth, juce::jmax (static_cast<float> (height - 2), 0.0f), 3.0f);
}
