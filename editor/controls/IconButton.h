#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An icon-only header button: 0 previous, 1 next, 2 undo, 3 redo, 4 settings gear.
class IconButton : public juce::Button
{
public:
    explicit IconButton (int iconKind);
    ~IconButton() override;

    // Only the gear (kind 4) draws the badge.
    void setBadge (bool on);
    int kind;
    bool badge = false;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
