#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// The card of a popover panel: a shadow below it, the filled card and a thin
// outline in the accent colour, all with one corner radius.
struct PanelCard
{
    std::uint32_t shadowColour;
    float shadowOffset;     // pixels the shadow lies below the card
    std::uint32_t fillColour;
    float cornerRadius;
    std::uint8_t outlineAlpha;
    float outlineWidth;

    // The preset library's and the settings panel's card.
    static const PanelCard popover;

    void paint (juce::Graphics& g, juce::Rectangle<int> bounds) const;
};
