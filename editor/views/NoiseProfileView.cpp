#include "editor/views/NoiseProfileView.h"

NoiseProfileView::NoiseProfileView ()
{
}

NoiseProfileView::~NoiseProfileView() = default;

void NoiseProfileView::paint (juce::Graphics&) {}
