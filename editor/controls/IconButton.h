#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An icon-only header button: kind 0 previous preset, 1 next preset, 2 undo,
// 3 redo, 4 the settings gear, which can carry an update badge.
class IconButton : public juce::Button
{
public:
    explicit IconButton (int iconKind);
    ~IconButton() override;

    // Stores the flag and repaints when it changes; only the gear draws it.
    void setBadge (bool on);

    int kind;
    bool badge = false;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    void paintChevronBackground (juce::Graphics& g, bool highlighted, bool down);
    void paintBodyBackground (juce::Graphics& g, bool highlighted, bool down, bool enabled);
    void paintChevron (juce::Graphics& g, float direction);
    void paintBentArrow (juce::Graphics& g, float direction);
    void paintGear (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
