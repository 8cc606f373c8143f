#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's one UI scale: the layout pass writes it first, from the window
// width; font sizes and the sizes the views name are multiplied by it. It is
// shared by every editor of the loaded module, as the last layout left it.
extern float uiScale;

// "Avenir Next" (resolved to the embedded face by the look-and-feel) at
// size x uiScale.
juce::Font scaledFont (float size, bool bold);

// The platform's default monospaced face at size x uiScale.
juce::Font scaledDefaultFont (float size, bool bold);
