#include "editor/views/ClickSparkView.h"

ClickSparkView::ClickSparkView ()
{
}

ClickSparkView::~ClickSparkView() = default;

void ClickSparkView::paint (juce::Graphics&) {}
