#pragma once

#include <juce_graphics/juce_graphics.h>

// The colour a preset name is shown in: its factory group's, lavender for
// every other name (user presets, an empty name).
juce::Colour presetAccentColour (const juce::String& name);
