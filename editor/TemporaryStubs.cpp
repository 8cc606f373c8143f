/*
 * Builds the logo path as one ellipse that fills the area.
 */
#include "editor/TamsioEditor.h"
juce::Path TamsioEditor::createLogoPath (juce::Rectangle<float> area) { juce::Path p; p.addEllipse (area); return p; }
