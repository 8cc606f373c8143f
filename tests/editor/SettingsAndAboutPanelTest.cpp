/*
 * Tests the settings and about popovers as bare components, without an editor around them.
 * Callbacks only write into a list or a counter, so a click or press can be checked by what was
 * called and in what order. Layout is compared in pixels, worked out from the card size at scale
 * one. uiScale is a global that both panels read, so tests set it before the call that lays the
 * panel out, showAt for settings and setBounds for about, and the fixtures put it back to 1.
 */
#include "editor/controls/UiScale.h"
#include "editor/panels/AboutPopoverOverlay.h"
#include "editor/panels/SettingsPopoverOverlay.h"
#include "tests/editor/support/ActionTestDoubles.h"

#include <gtest/gtest.h>

namespace
{
    using testing_support::click;
    using testing_support::mouseEventAt;

    class SettingsPanel : public ::testing::Test
    {
    protected:
        // The bounds are set here because showAt places the card inside them.
        SettingsPanel() { panel.setBounds (0, 0, 1140, 652); }
        // The scale outlives the fixture, and a leftover value would shift the pixel positions
        // expected by later tests.
        ~SettingsPanel() override { uiScale = 1.0f; }

        void record (const juce::String& what) { calls.add (what); }

        // Declared before the panel, so the list exists before and after the callbacks that write
        // to it.
        juce::StringArray calls;
        SettingsPopoverOverlay panel {
            [this] (int w, int h) { record ("size " + juce::String (w) + "x" + juce::String (h)); },
            [this] { record ("folder"); },
            [this] { record ("reset"); },
            [this] { record ("view"); },
            [this] { record ("tips"); },
            [this] { record ("updates"); },
            [this] { record ("close"); } };
        // The anchor's right edge is 1124 and its bottom is 44; the expected card position is
        // derived from these.
        const juce::Rectangle<int> gear { 1094, 14, 30, 30 };
    };

    // A width and the size buttons it should light. At most one is lit in each row, and a width
    // between two sizes may light none.
    struct HighlightCase
    {
        int width;
        bool compact, standard, large, studio;
    };

    class SizeHighlight : public SettingsPanel, public ::testing::WithParamInterface<HighlightCase> {};

    TEST_P (SizeHighlight, LightsTheSizesNearTheEditorWidth)
    {
        const auto& sizes = GetParam();
        // The third argument says whether the fine-tune view is on and the fourth whether hover
        // tips are, as the text test below shows.
        panel.showAt (gear, sizes.width, false, true);

        EXPECT_EQ (panel.compactButton.getToggleState(), sizes.compact) << sizes.width;
        EXPECT_EQ (panel.defaultButton.getToggleState(), sizes.standard) << sizes.width;
        EXPECT_EQ (panel.largeButton.getToggleState(), sizes.large) << sizes.width;
        EXPECT_EQ (panel.studioButton.getToggleState(), sizes.studio) << sizes.width;
    }

    // The match is a range, not an exact width: 1000 still lights compact, 60 away from 940, while
    // 1030 lights nothing. Studio starts at 1520, with 1519 as the last width tested below it.
    INSTANTIATE_TEST_SUITE_P (
        Table, SizeHighlight,
        ::testing::Values (HighlightCase { 940, true, false, false, false }, HighlightCase { 1000, true, false, false, false },
                           HighlightCase { 1030, false, false, false, false }, HighlightCase { 1140, false, true, false, false },
                           HighlightCase { 1230, false, false, false, false }, HighlightCase { 1360, false, false, true, false },
                           HighlightCase { 1519, false, false, false, false }, HighlightCase { 1520, false, false, false, true },
                           HighlightCase { 1680, false, false, false, true }));

    TEST_F (SettingsPanel, ButtonsCallTheirCallbackAndCloseOnlyWhereTheyShould)
    {
        panel.showAt (gear, 1140, false, true);
        // Order counts in these lists: the action is called before close. Hover tips and the
        // update check expect no close, so the panel stays open after them.
        const std::pair<juce::Button*, juce::StringArray> cases[] = {
            { &panel.compactButton, { "size 940x538", "close" } },
            { &panel.defaultButton, { "size 1140x652", "close" } },
            { &panel.largeButton, { "size 1360x778", "close" } },
            { &panel.studioButton, { "size 1680x960", "close" } },
            { &panel.viewModeButton, { "view", "close" } },
            { &panel.hoverTipsButton, { "tips" } },
            { &panel.openFolderButton, { "folder", "close" } },
            { &panel.resetAllButton, { "reset", "close" } },
            { &panel.checkUpdatesButton, { "updates" } },
        };
        for (const auto& [button, expected] : cases)
        {
            // The list is shared by all the clicks, so it is emptied before each one to keep
            // earlier calls out of the comparison.
            calls.clear();
            click (*button);
            EXPECT_EQ (calls, expected) << button->getButtonText();
            // No button flips its own state on a click; what is lit comes from the values handed
            // to showAt.
            EXPECT_FALSE (button->getClickingTogglesState());
        }
        EXPECT_FALSE (panel.largeButton.getToggleState()) << "only showAt lights the sizes";
    }

    TEST_F (SettingsPanel, TextsFollowTheViewModeAndHoverTips)
    {
        // The view button names the mode a click would switch to, while the tips button names the
        // present state. Showing the panel again with both values reversed proves that the texts
        // are renewed each time.
        panel.showAt (gear, 1140, true, false);
        EXPECT_EQ (panel.viewModeButton.getButtonText(), "Switch to Simple View");
        EXPECT_EQ (panel.hoverTipsButton.getButtonText(), "Hover Tips: OFF");
        EXPECT_FALSE (panel.hoverTipsButton.getToggleState());

        panel.showAt (gear, 1140, false, true);
        EXPECT_EQ (panel.viewModeButton.getButtonText(), "Switch to Fine-Tune Mode");
        EXPECT_EQ (panel.hoverTipsButton.getButtonText(), "Hover Tips: ON");
        EXPECT_TRUE (panel.hoverTipsButton.getToggleState());
    }

    TEST_F (SettingsPanel, LaysItsRowsOutAtScaleOne)
    {
        panel.showAt (gear, 1140, false, true);
        const auto card = panel.getCardBounds();
        // The card's right edge lines up with the anchor's and its top is 6 below it: x = 1124 -
        // 312 = 812 and y = 44 + 6 = 50.
        EXPECT_EQ (card, juce::Rectangle<int> (gear.getRight() - 312, gear.getBottom() + 6, 312, 428));

        // Rows are 29 high with a gap of 6, so the next top is 35 further, as from 58 to 93. A
        // step of 41, from 93 to 134, adds 6 more between groups.
        const std::pair<juce::Button*, int> rowTops[] = {
            { &panel.compactButton, 58 }, { &panel.largeButton, 93 }, { &panel.viewModeButton, 134 },
            { &panel.hoverTipsButton, 169 }, { &panel.openFolderButton, 204 }, { &panel.resetAllButton, 239 },
            { &panel.checkUpdatesButton, 300 } };
        for (const auto& [button, top] : rowTops)
        {
            EXPECT_EQ (button->getY() - card.getY(), top) << button->getButtonText();
            EXPECT_EQ (button->getHeight(), 29);
        }
        // Two such buttons and their gap take 139 + 6 + 139 = 284, which is the 312 wide card less
        // 14 on both sides.
        EXPECT_EQ (panel.compactButton.getWidth(), 139);
        EXPECT_EQ (panel.defaultButton.getX() - panel.compactButton.getRight(), 6);
        EXPECT_EQ (panel.defaultButton.getRight(), card.getRight() - 14);
    }

    TEST_F (SettingsPanel, CardSizeFollowsTheScaleAndStaysInside)
    {
        // Sizes are scaled and then rounded: 312 x 0.85 = 265.2 gives 265, and 428 x 0.85 = 363.8
        // gives 364. For the large scale, 312 x 1680 / 1140 = 459.8 gives 460.
        uiScale = 0.85f;
        panel.showAt (gear, 940, false, true);
        EXPECT_EQ (panel.getCardBounds().getWidth(), 265);
        EXPECT_EQ (panel.getCardBounds().getHeight(), 364);

        uiScale = 1680.0f / 1140.0f;
        panel.showAt (gear, 1680, false, true);
        EXPECT_EQ (panel.getCardBounds().getWidth(), 460);
        EXPECT_EQ (panel.getCardBounds().getHeight(), 631);

        uiScale = 1.0f;
        // Aligned to this anchor the card would start at 130 - 312 = -182, so it is moved right to
        // keep a margin of 12.
        panel.showAt ({ 100, 14, 30, 30 }, 1140, false, true);
        EXPECT_EQ (panel.getCardBounds().getX(), 12) << "an anchor near the left edge";
    }

    TEST_F (SettingsPanel, APressOutsideTheCardClosesOnce)
    {
        panel.showAt (gear, 1140, false, true);
        const auto card = panel.getCardBounds();

        // A juce::Rectangle includes its left and top edges but not its right one. The top-left
        // corner therefore counts as inside, and x = getRight() is the first column outside.
        panel.mouseDown (mouseEventAt (panel, card.getCentre()));
        panel.mouseDown (mouseEventAt (panel, card.getPosition()));
        EXPECT_TRUE (calls.isEmpty());

        panel.mouseDown (mouseEventAt (panel, { card.getRight(), card.getY() + 10 }));
        EXPECT_EQ (calls, juce::StringArray ("close"));
    }

    TEST (SettingsPanelWithoutCallbacks, IgnoresClicksAndPresses)
    {
        // Calling an empty std::function throws, so the panel has to test each callback first.
        // Reaching the end is the whole check; the press at 2, 2 lies outside the card and takes
        // the close path.
        SettingsPopoverOverlay empty ({}, {}, {}, {}, {}, {}, {});
        empty.setBounds (0, 0, 1140, 652);
        empty.showAt ({ 1094, 14, 30, 30 }, 1140, false, true);
        click (empty.largeButton);
        click (empty.hoverTipsButton);
        empty.mouseDown (mouseEventAt (empty, { 2, 2 }));
        SUCCEED();
    }

    // Counts closes and collects links. Both stand before the panel, whose close callback writes
    // to the fixture.
    class AboutPanel : public ::testing::Test
    {
    protected:
        ~AboutPanel() override { uiScale = 1.0f; }

        int closes = 0;
        std::vector<juce::URL> opened;
        AboutPopoverOverlay panel { [this] { ++closes; } };
    };

    TEST_F (AboutPanel, PlacesItsCardAndLinksInTheDefaultWindow)
    {
        panel.setBounds (0, 0, 1140, 652);

        // The card is centred: (1140 - 410) / 2 = 365 and (652 - 390) / 2 = 131. Links are inset
        // by 24 on both sides, so they start at 389 and are 410 - 48 = 362 wide.
        EXPECT_EQ (panel.getCardBounds(), juce::Rectangle<int> (365, 131, 410, 390));
        EXPECT_EQ (panel.closeButton.getBounds(), juce::Rectangle<int> (737, 141, 28, 28));
        EXPECT_EQ (panel.makerLink.getBounds(), juce::Rectangle<int> (389, 323, 362, 32));
        EXPECT_EQ (panel.siteLink.getBounds(), juce::Rectangle<int> (389, 357, 362, 32));
        EXPECT_EQ (panel.manualLink.getBounds(), juce::Rectangle<int> (389, 465, 362, 36));
        EXPECT_EQ (panel.closeButton.getButtonText(), juce::String::fromUTF8 ("\xc3\x97"));
        EXPECT_EQ (panel.manualLink.getButtonText(), "Tamsio Online Manual");
        // The label is compared with the link's own URL, so text and target cannot disagree.
        EXPECT_EQ (panel.makerLink.getButtonText(), panel.makerLink.getURL().getDomain());
        EXPECT_EQ (panel.siteLink.getButtonText(), panel.siteLink.getURL().getDomain());
    }

    TEST_F (AboutPanel, ShrinksWithTheSmallestWindow)
    {
        // The scale is set first because setBounds does the layout. 410 x 0.85 = 348.5 and 390 x
        // 0.85 = 331.5 are both halves, expected as 348 and 332: ties go to the even number, so
        // truncating or always rounding up would fail one of them.
        uiScale = 0.85f;
        panel.setBounds (0, 0, 940, 538);
        EXPECT_EQ (panel.getCardBounds().getWidth(), 348);
        EXPECT_EQ (panel.getCardBounds().getHeight(), 332);
    }

    TEST_F (AboutPanel, LinksOpenThroughTheOpenerAndTheDimmedAreaCloses)
    {
        // The opener is set before the click so that the link ends up in the list, where its URL
        // can be read.
        panel.onOpenLink = [this] (const juce::URL& link) { opened.push_back (link); };
        panel.setBounds (0, 0, 1140, 652);

        click (panel.manualLink);
        // The ASSERT guards the access to the first element below.
        ASSERT_EQ (opened.size(), 1u);
        EXPECT_EQ (opened[0].toString (true), "https://" + panel.siteLink.getURL().getDomain() + "/tamsio/manual");
        EXPECT_EQ (closes, 0);

        panel.mouseDown (mouseEventAt (panel, panel.getCardBounds().getPosition()));
        EXPECT_EQ (closes, 0) << "the card's top-left corner is inside";
        // getBottomRight is one past the last pixel both ways, so this press lands on the dimmed
        // area and closes.
        panel.mouseDown (mouseEventAt (panel, panel.getCardBounds().getBottomRight()));
        EXPECT_EQ (closes, 1) << "its bottom-right corner is outside";

        click (panel.closeButton);
        EXPECT_EQ (closes, 2);
    }
}
