#include "editor/controls/UiScale.h"

float uiScale = 1.0f;

juce::Font scaledFont (float size, bool bold)
{
    return juce::Font ("Avenir Next", size * uiScale, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font scaledDefaultFont (float size, bool bold)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), size * uiScale,
                       bold ? juce::Font::bold : juce::Font::plain);
}
