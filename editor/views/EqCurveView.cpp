#include "editor/views/EqCurveView.h"

EqCurveView::EqCurveView (TamsioProcessor& processor)
{
    juce::ignoreUnused (processor);
}

EqCurveView::~EqCurveView() = default;

void EqCurveView::paint (juce::Graphics&) {}
