#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's one UI scale: the layout pass writes it first, from the window
// width; font sizes and the sizes the views name are multiplied by it. It is
// shared by every editor of the loaded module, as the last layout left it.
extern float uiScale;

// The scale for an editor of this width: widths below the smallest window
// count as the smallest, and the result stays within 0.85 to 1.85.
float uiScaleForWidth (int editorWidth) noexcept;

// The editor's typeface, "Avenir Next" (the look-and-feel resolves it to the
// embedded faces), at size x uiScale.
juce::Font scaledFont (float size, bool bold);

// The platform's default monospaced face at size x uiScale.
juce::Font scaledDefaultFont (float size, bool bold);
