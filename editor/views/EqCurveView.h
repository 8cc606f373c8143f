#pragma once

#include "engine/TamsioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The tone EQ's response, drawn from the parameters through a ToneEq of its own.
class EqCurveView : public juce::Component
{
public:
    explicit EqCurveView (TamsioProcessor& processor);
    ~EqCurveView() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqCurveView)
};
