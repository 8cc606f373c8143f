#include "editor/TamsioEditor.h"

void TamsioEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff090c14));
}
