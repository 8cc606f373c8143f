#include "editor/views/SpecChecklistView.h"

SpecChecklistView::SpecChecklistView ()
{
}

SpecChecklistView::~SpecChecklistView() = default;

void SpecChecklistView::paint (juce::Graphics&) {}
