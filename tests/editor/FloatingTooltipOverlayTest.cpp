/*
 * Tests the tooltip bubble by handing the overlay one mouse position per tick, with no timer or
 * real mouse. The fixture's ticks() calls updateForMouse(), which looks for a tip under the point,
 * counts how long the mouse rests on it and shows or hides the bubble. A tip shows on the
 * seventeenth tick: one finds it, fifteen count and the next shows it. Tip lookup and bubble
 * placement are also tested directly through findTipAt() and placeBubble().
 */
#include "editor/controls/UiScale.h"
#include "editor/views/FloatingTooltipOverlay.h"

#include <gtest/gtest.h>

namespace
{
    // An editor-sized owner with tipped controls under a full-size overlay.
    struct TooltipFixture : ::testing::Test
    {
        // Declared first and so destroyed last; the child components take themselves out of it in
        // their own destructors.
        juce::Component owner;
        juce::TextButton alpha { "alpha" }, alphaTwin { "alpha twin" }, beta { "beta" };
        juce::Label untipped;
        juce::Component group;
        juce::TextButton insideGroup { "inside" };
        FloatingTooltipOverlay overlay;

        // Points are in the owner's coordinates. The nested button, for example, starts at (580 +
        // 20, 80 + 20) = (600, 100) and is 60 px wide and high, so (620, 120) hits it.
        const juce::Point<int> onAlpha { 150, 120 }, onAlphaTwin { 350, 120 }, onBeta { 150, 320 },
            onUntipped { 350, 320 }, onNothing { 900, 600 }, onInsideGroup { 620, 120 };

        TooltipFixture()
        {
            owner.setSize (1140, 652);
            // getComponentAt() finds nothing in an invisible component, so the owner has to be
            // visible even though it is never put on the desktop.
            owner.setVisible (true);
            alpha.setTooltip ("Shared tip");
            alphaTwin.setTooltip ("Shared tip");
            beta.setTooltip ("Another tip");
            insideGroup.setTooltip ("Nested tip");
            alpha.setBounds (100, 100, 100, 40);
            alphaTwin.setBounds (300, 100, 100, 40);
            beta.setBounds (100, 300, 100, 40);
            untipped.setBounds (300, 300, 100, 40);
            group.setBounds (580, 80, 200, 200);
            insideGroup.setBounds (20, 20, 60, 60);
            group.addAndMakeVisible (insideGroup);
            for (auto* child : std::initializer_list<juce::Component*> { &alpha, &alphaTwin, &beta, &untipped, &group })
                owner.addAndMakeVisible (child);
            // Added last and as large as the owner, the overlay would catch every mouse position
            // if it took clicks.
            owner.addAndMakeVisible (overlay);
            overlay.setBounds (owner.getLocalBounds());
        }

        // A null owner is how the overlay learns that tips are not allowed at the moment; the
        // mouse position is still passed along.
        void ticks (int count, juce::Point<int> mouse, bool tipsAllowed = true)
        {
            for (int i = 0; i < count; ++i)
                overlay.updateForMouse (tipsAllowed ? &owner : nullptr, mouse);
        }
    };
}

TEST_F (TooltipFixture, ShowsAfterSixteenTicksOfRest)
{
    ticks (16, onAlpha);
    EXPECT_TRUE (overlay.getShownTip().isEmpty()) << "the first tick finds the tip, 15 more count";
    ticks (1, onAlpha);
    EXPECT_EQ (overlay.getShownTip(), "Shared tip");
    EXPECT_FALSE (overlay.getBubbleBounds().isEmpty());

    const auto shownAt = overlay.getBubbleBounds();
    ticks (100, onAlpha);
    EXPECT_EQ (overlay.getBubbleBounds(), shownAt) << "resting on stays unchanged";
}

TEST_F (TooltipFixture, MovingToAnotherTipHidesAtOnceAndCountsAgain)
{
    ticks (17, onAlpha);
    ASSERT_EQ (overlay.getShownTip(), "Shared tip");

    ticks (1, onBeta);
    EXPECT_TRUE (overlay.getShownTip().isEmpty());
    // The tick that hid the old bubble was already the first one on this control, so fifteen more
    // are still one short.
    ticks (15, onBeta);
    EXPECT_TRUE (overlay.getShownTip().isEmpty());
    ticks (1, onBeta);
    EXPECT_EQ (overlay.getShownTip(), "Another tip");

    ticks (1, onNothing);
    EXPECT_TRUE (overlay.getShownTip().isEmpty()) << "a control without a tip hides it too";
    ticks (40, onUntipped);
    EXPECT_TRUE (overlay.getShownTip().isEmpty());
}

TEST_F (TooltipFixture, ControlsWithTheSameTextKeepTheBubble)
{
    ticks (17, onAlpha);
    const auto bubble = overlay.getBubbleBounds();
    // What counts is the text of the tip, not the component: moving to another button with equal
    // text is no change and starts no new count.
    ticks (1, onAlphaTwin);
    EXPECT_EQ (overlay.getShownTip(), "Shared tip");
    EXPECT_EQ (overlay.getBubbleBounds(), bubble) << "neither moved nor resized";
}

TEST_F (TooltipFixture, ANestedControlsTipIsFound)
{
    EXPECT_EQ (FloatingTooltipOverlay::findTipAt (&owner, onInsideGroup), "Nested tip");
    EXPECT_EQ (FloatingTooltipOverlay::findTipAt (&owner, { 700, 250 }), "") << "the group itself has no tip";
    EXPECT_EQ (FloatingTooltipOverlay::findTipAt (&owner, { -1, 120 }), "");
    EXPECT_EQ (FloatingTooltipOverlay::findTipAt (&owner, { 1140, 120 }), "") << "the right edge is outside";
}

TEST_F (TooltipFixture, NoOwnerHidesAtOnceAndShowsNothing)
{
    ticks (17, onAlpha);
    ASSERT_FALSE (overlay.getShownTip().isEmpty());
    ticks (1, onAlpha, false);
    EXPECT_TRUE (overlay.getShownTip().isEmpty());
    ticks (50, onAlpha, false);
    EXPECT_TRUE (overlay.getShownTip().isEmpty());

    // The ticks without an owner dropped the count as well, so the full seventeen are needed
    // again.
    ticks (16, onAlpha);
    EXPECT_TRUE (overlay.getShownTip().isEmpty()) << "tips back on: a fresh count";
    ticks (1, onAlpha);
    EXPECT_EQ (overlay.getShownTip(), "Shared tip");
}

TEST_F (TooltipFixture, TheOverlayNeverTakesTheMouse)
{
    bool allowsClicks = true, allowsChildClicks = true;
    overlay.getInterceptsMouseClicks (allowsClicks, allowsChildClicks);
    EXPECT_FALSE (allowsClicks);
    EXPECT_FALSE (allowsChildClicks);
    // JUCE passes over a component that takes no clicks, so the button is found through the
    // overlay lying on top of it.
    EXPECT_EQ (owner.getComponentAt (onAlpha), &alpha);
    EXPECT_EQ (owner.getComponentAt (onNothing), &owner);
    EXPECT_TRUE (overlay.isAlwaysOnTop());
}

TEST (FloatingTooltipOverlay, BubbleFlipsOnTheRightAndLowerHalvesAndKeepsItsMargin)
{
    struct Case
    {
        juce::Point<int> mouse, bubble, overlay;
        juce::Rectangle<int> expected;
        const char* why;
    };
    const juce::Point<int> editor { 1140, 652 };
    const Case cases[] = {
        { { 100, 100 }, { 200, 50 }, editor, { 114, 118, 200, 50 }, "upper left: below right of the pointer" },
        { { 1000, 100 }, { 200, 50 }, editor, { 786, 118, 200, 50 }, "right half flips left" },
        { { 100, 600 }, { 200, 50 }, editor, { 114, 536, 200, 50 }, "lower half flips above" },
        { { 570, 326 }, { 200, 50 }, editor, { 584, 344, 200, 50 }, "the middle itself does not flip" },
        { { 571, 327 }, { 200, 50 }, editor, { 357, 263, 200, 50 }, "one past the middle flips both" },
        { { 571, 30 }, { 600, 40 }, editor, { 10, 48, 600, 40 }, "kept 10 px from the left edge" },
        { { 560, 100 }, { 600, 40 }, editor, { 530, 118, 600, 40 }, "kept 10 px from the right edge" },
        { { 5, 5 }, { 100, 40 }, editor, { 19, 23, 100, 40 }, "near the top left corner" },
        { { 50, 20 }, { 324, 60 }, { 200, 100 }, { 10, 30, 180, 60 }, "a narrow window cuts the bubble" },
        { { 50, 20 }, { 324, 60 }, { 10, 10 }, { 10, 10, 0, 0 }, "a window smaller than its margins" },
    };
    // The bubble starts 14 px right of and 18 px below the pointer, or ends 14 px before it on a
    // flipped side: 1000 - 14 - 200 = 786. The 10 px margins come after that: 560 + 14 = 574 would
    // run over the edge, so x becomes 1140 - 10 - 600 = 530. In the window 200 px wide, a width of
    // 324 is cut to 180.
    for (const auto& c : cases)
        EXPECT_EQ (FloatingTooltipOverlay::placeBubble (c.mouse, c.bubble, c.overlay), c.expected) << c.why;
}

TEST_F (TooltipFixture, ALongTipWrapsAt300PixelsWhateverTheScale)
{
    const juce::String longTip = "Drag across to choose the sibilance frequency and down to set how much of it is "
                                 "taken away; the bell shows the band and the live reduction inside it.";
    alpha.setTooltip (longTip);

    const float scaleBefore = uiScale;
    int heightAtScale1 = 0;
    // Scale 1.0 has to come first, because the second pass compares its height with the one stored
    // in the first.
    for (const float scale : { 1.0f, 1.85f })
    {
        uiScale = scale;
        // One tick without an owner hides the bubble, so the text is laid out again at the new
        // scale when it next shows.
        overlay.updateForMouse (nullptr, onAlpha);
        ticks (17, onAlpha);
        ASSERT_EQ (overlay.getShownTip(), longTip);
        const auto bubble = overlay.getBubbleBounds();
        // The limit is the 300 px wrap width plus 24 px around the text, and it is the same at
        // both scales.
        EXPECT_LE (bubble.getWidth(), 324) << scale;
        EXPECT_GT (bubble.getWidth(), 250) << scale;
        if (scale == 1.0f)
            heightAtScale1 = bubble.getHeight();
        else
            EXPECT_GT (bubble.getHeight(), heightAtScale1) << "the font grows, the wrap width does not";
    }
    // The scale is a global, so tests that run later in the same process would otherwise start at
    // 1.85.
    uiScale = scaleBefore;
}
