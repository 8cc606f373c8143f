#pragma once

#include "engine/TamsioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The preset library: factory groups and user presets over the whole editor.
class PresetPopoverOverlay : public juce::Component
{
public:
    PresetPopoverOverlay (TamsioProcessor& processor,
                          std::function<void (const juce::String&)> onPresetChosenToCall,
                          std::function<void()> onSaveRequestedToCall,
                          std::function<void()> onCloseToCall);
    ~PresetPopoverOverlay() override;

    void showAt (juce::Rectangle<int> anchor) { juce::ignoreUnused (anchor); }
    void paint (juce::Graphics& g) override;

    std::function<void (const juce::String&)> onPresetChosen;
    std::function<void()> onSaveRequested;
    std::function<void()> onClose;

private:
    TamsioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPopoverOverlay)
};
