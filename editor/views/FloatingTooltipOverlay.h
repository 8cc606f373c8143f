#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's own hover-tip bubble. A transparent layer over the whole
// editor that lets every mouse event through; the editor's tick tells it where
// the mouse is, and after 16 ticks of rest on one text it shows that text near
// the pointer, kept inside the window.
class FloatingTooltipOverlay : public juce::Component
{
public:
    static constexpr int ticksBeforeShowing = 16;
    static constexpr int edgeMargin = 10;
    static constexpr float wrapWidth = 300.0f;

    FloatingTooltipOverlay();
    ~FloatingTooltipOverlay() override;

    // One tick: the tip of the control under position (in the owner's
    // coordinates). No owner (tips off, or a panel open) hides the bubble.
    void updateForMouse (juce::Component* owner, juce::Point<int> position);

    const juce::String& getShownTip() const noexcept { return shownTip; }
    juce::Rectangle<int> getBubbleBounds() const noexcept { return bubbleBounds; }

    // The tip of the innermost control under position that has one, or empty.
    static juce::String findTipAt (juce::Component* owner, juce::Point<int> position);

    // Where a bubble of bubbleSize goes for the pointer at mouse in an overlay
    // of overlaySize: lower right of the pointer, flipped left on the right
    // half and above on the lower half, and kept 10 px inside the edges.
    static juce::Rectangle<int> placeBubble (juce::Point<int> mouse, juce::Point<int> bubbleSize,
                                             juce::Point<int> overlaySize) noexcept;

    // The bubble's text as it is laid out and drawn.
    static juce::AttributedString tipText (const juce::String& tip);

    void paint (juce::Graphics& g) override;

private:
    void showPendingTip (juce::Point<int> mouse);
    void hideBubble();
    void repaintBubble();

    juce::String shownTip;
    juce::String pendingTip;
    int pendingTicks = 0;
    juce::Rectangle<int> bubbleBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingTooltipOverlay)
};
