#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The about card over the whole editor.
class AboutPopoverOverlay : public juce::Component
{
public:
    explicit AboutPopoverOverlay (std::function<void()> onCloseToCall);
    ~AboutPopoverOverlay() override;

    void paint (juce::Graphics& g) override;

    std::function<void()> onClose;
private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPopoverOverlay)
};
