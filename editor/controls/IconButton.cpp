#include "editor/controls/IconButton.h"

IconButton::IconButton (int iconKind)
    : juce::Button ("icon"), kind (iconKind)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

IconButton::~IconButton() = default;

void IconButton::paintButton (juce::Graphics&, bool, bool) {}

void IconButton::setBadge (bool on)
{
    if (badge == on)
        return;
    badge = on;
    repaint();
}
