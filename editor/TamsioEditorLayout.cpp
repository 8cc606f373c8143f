#include "editor/TamsioEditor.h"

#include "editor/controls/UiScale.h"

void TamsioEditor::resized()
{
    uiScale = juce::jlimit (0.85f, 1.85f, static_cast<float> (juce::jmax (getWidth(), 940)) / 1140.0f);
    saveSizeAfterUserDrag();

    tooltipOverlay.setBounds (getLocalBounds());
}
