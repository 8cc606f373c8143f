/*
 * Holds the shared UI scale and builds fonts whose sizes are multiplied by its value at the time
 * of the call.
 */
#include "editor/controls/UiScale.h"

float uiScale = 1.0f;

float uiScaleForWidth (int editorWidth) noexcept
{
    constexpr int smallestWidth = 940;
    constexpr float designWidth = 1140.0f;
    // 1140 gives 1.0; 500 counts as 940, whose 0.82 is raised to 0.85.
    return juce::jlimit (0.85f, 1.85f, (float) juce::jmax (editorWidth, smallestWidth) / designWidth);
}

juce::Font scaledFont (float size, bool bold)
{
    return juce::Font ("Avenir Next", size * uiScale, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font scaledDefaultFont (float size, bool bold)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), size * uiScale,
                       bold ? juce::Font::bold : juce::Font::plain);
}
