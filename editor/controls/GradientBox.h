#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// box filled as a rounded rectangle with a vertical gradient, with the pixels
// of the renderer's own gradient fill of it at a fraction of the cost: the
// bands with the rounded corners go through that fill, the straight rows
// between them are plain fills in each row's colour (GradientRows). A row
// without a colour of its own, and a last column that the clip's right end
// cuts, go through the gradient fill too. Drawn whole wherever a part could
// come out otherwise.
void fillGradientBox (juce::Graphics& g, juce::Rectangle<int> box, float radius, const juce::ColourGradient& gradient);
