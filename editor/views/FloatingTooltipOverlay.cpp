/*
 * Turns a stream of mouse positions into a delayed hover bubble. Each updateForMouse call looks up
 * the tip under the pointer and counts calls while the text stays the same; when the count is
 * full, showPendingTip measures the text, places the bubble and repaints it. The state is split in
 * two: pendingTip is the text being waited on, shownTip the text on screen, and an empty shownTip
 * means no bubble. Measuring and painting share layOut, so both break lines by the same rules.
 */
#include "editor/views/FloatingTooltipOverlay.h"

#include "editor/controls/Palette.h"
#include "editor/controls/UiScale.h"

#include <cmath>

namespace
{
    // Effectively no height limit, so only the width shapes the layout and the bubble grows with
    // the text.
    constexpr float unlimitedHeight = 10000000.0f;
    constexpr int textPaddingX = 12;
    constexpr int textPaddingY = 9;
    constexpr float cornerRadius = 9.0f;
    // The shadow lies this far below the bubble.
    constexpr int shadowOffset = 4;
    const juce::Colour shadowColour { 0x80000000u };
    const juce::Colour bodyColour { 0xf60c101cu };

    juce::TextLayout layOut (const juce::String& tip, float maxWidth)
    {
        juce::TextLayout layout;
        layout.createLayout (FloatingTooltipOverlay::tipText (tip), maxWidth, unlimitedHeight);
        return layout;
    }
}

FloatingTooltipOverlay::FloatingTooltipOverlay()
{
    // With both flags off the hit test fails for this layer, so a getComponentAt search passes
    // through it to the controls below instead of stopping here.
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

FloatingTooltipOverlay::~FloatingTooltipOverlay() = default;

juce::AttributedString FloatingTooltipOverlay::tipText (const juce::String& tip)
{
    juce::AttributedString text;
    text.append (tip, scaledFont (14.0f, false), juce::Colour (Palette::text));
    text.setJustification (juce::Justification::centredLeft);
    text.setLineSpacing (1.35f);
    text.setWordWrap (juce::AttributedString::byWord);
    return text;
}

juce::String FloatingTooltipOverlay::findTipAt (juce::Component* owner, juce::Point<int> position)
{
    if (owner == nullptr || ! owner->getLocalBounds().contains (position))
        return {};

    // Starts at the deepest component and climbs, stopping before the owner, whose own tip is not
    // considered. A client with an empty tip does not end the search, so a parent's tip can stand
    // in for it.
    for (auto* component = owner->getComponentAt (position); component != nullptr && component != owner;
         component = component->getParentComponent())
        if (auto* client = dynamic_cast<juce::TooltipClient*> (component))
            if (auto tip = client->getTooltip(); tip.isNotEmpty())
                return tip;

    return {};
}

void FloatingTooltipOverlay::updateForMouse (juce::Component* owner, juce::Point<int> position)
{
    const auto found = findTipAt (owner, position);

    // A new text, or none, hides the bubble at once and restarts the wait. This call leaves the
    // count at 0, so the bubble appears on the 16th further call with the same text. Moving
    // between controls that share a text does not restart it.
    if (found != pendingTip)
    {
        pendingTip = found;
        pendingTicks = 0;
        hideBubble();
        return;
    }

    // Once shown, the bubble stays where it opened and does not follow the pointer.
    if (pendingTip.isEmpty() || pendingTip == shownTip)
        return;

    if (++pendingTicks >= ticksBeforeShowing)
        showPendingTip (position);
}

void FloatingTooltipOverlay::hideBubble()
{
    if (shownTip.isEmpty())
        return;
    // Only the text is cleared: repaintBubble still needs bubbleBounds to erase the area the
    // bubble covered.
    shownTip.clear();
    repaintBubble();
}

// The overlay covers the whole window, so only the bubble with its shadow
// below it is redrawn, together with the whole of every control it overlaps:
// a control redrawn in part could show other edge pixels than when drawn whole.
void FloatingTooltipOverlay::repaintBubble()
{
    const auto bubble = bubbleBounds.withHeight (bubbleBounds.getHeight() + shadowOffset).expanded (1);
    repaint (bubble);
    // Siblings' bounds are in the parent's coordinates, so the bubble is shifted by this layer's
    // position for the test and the result shifted back for repaint.
    if (auto* parent = getParentComponent())
        for (auto* control : parent->getChildren())
            if (control != this && control->isVisible() && control->getBounds().intersects (bubble + getPosition()))
                repaint (control->getBounds() - getPosition());
}

void FloatingTooltipOverlay::showPendingTip (juce::Point<int> mouse)
{
    shownTip = pendingTip;

    const auto layout = layOut (shownTip, wrapWidth);
    // Rounding up keeps the text area at least as wide as the measured lines; rounding down could
    // wrap a word differently in paint. A layout of 120.3 x 33.1 gives a bubble of 145 x 52.
    const juce::Point<int> bubbleSize (static_cast<int> (std::ceil (layout.getWidth())) + 2 * textPaddingX,
                                       static_cast<int> (std::ceil (layout.getHeight())) + 2 * textPaddingY);
    bubbleBounds = placeBubble (mouse, bubbleSize, { getWidth(), getHeight() });
    repaintBubble();
}

juce::Rectangle<int> FloatingTooltipOverlay::placeBubble (juce::Point<int> mouse, juce::Point<int> bubbleSize,
                                                          juce::Point<int> overlaySize) noexcept
{
    const juce::Rectangle<int> area (edgeMargin, edgeMargin, juce::jmax (0, overlaySize.x - 2 * edgeMargin),
                                     juce::jmax (0, overlaySize.y - 2 * edgeMargin));
    // In an 800 x 600 overlay with a 145 x 52 bubble, a mouse at (700, 100) is right of 400 and
    // above 300, giving x = 700 - 145 - 14 = 541 and y = 118.
    const int x = mouse.x > area.getWidth() / 2 + edgeMargin ? mouse.x - bubbleSize.x - 14 : mouse.x + 14;
    const int y = mouse.y > area.getHeight() / 2 + edgeMargin ? mouse.y - bubbleSize.y - 14 : mouse.y + 18;
    // This moves the bubble inside the margins and also shrinks it when it is larger than the
    // area.
    return juce::Rectangle<int> (x, y, bubbleSize.x, bubbleSize.y).constrainedWithin (area);
}

void FloatingTooltipOverlay::paint (juce::Graphics& g)
{
    if (shownTip.isEmpty() || bubbleBounds.isEmpty())
        return;

    const auto bubble = bubbleBounds.toFloat();
    g.setColour (shadowColour);
    g.fillRoundedRectangle (bubble.translated (0.0f, static_cast<float> (shadowOffset)), cornerRadius);
    g.setColour (bodyColour);
    g.fillRoundedRectangle (bubble, cornerRadius);
    // The cast selects the 0..255 overload of withAlpha rather than the float one that expects
    // 0..1.
    g.setColour (juce::Colour (Palette::accent).withAlpha (static_cast<juce::uint8> (0x73)));
    // The half-pixel inset puts the 1-pixel stroke on whole pixels inside the body.
    g.drawRoundedRectangle (bubble.getX() + 0.5f, bubble.getY() + 0.5f, juce::jmax (0.0f, bubble.getWidth() - 1.0f),
                            juce::jmax (0.0f, bubble.getHeight() - 1.0f), cornerRadius, 1.0f);

    const auto textArea = bubbleBounds.reduced (textPaddingX, textPaddingY).toFloat();
    layOut (shownTip, static_cast<float> (juce::jmax (0, bubbleBounds.getWidth() - 2 * textPaddingX))).draw (g, textArea);
}
