#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The software-update panel: how a requested check went and what to do next.
class UpdateModalOverlay : public juce::Component
{
public:
    explicit UpdateModalOverlay (std::function<void()> onCloseToCall);
    ~UpdateModalOverlay() override;

    void paint (juce::Graphics& g) override;

    std::function<void()> onClose;
private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateModalOverlay)
};
