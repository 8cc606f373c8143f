/*
 * Pins the editor's geometry in pixels: three tables list the rectangles expected at 940 x 538,
 * 1140 x 652 and 1680 x 960, and a parameterised test compares them with a live editor. Each row
 * carries a callback that reads the current rectangle and a tag for the view in which it holds, so
 * one pass checks the simple view and a second, after the toggle, the fine-tune view. Separate
 * tests cover what a resize does to hidden controls and panels. Two more call EditorLayout
 * directly, without an editor, for repeatability and for the scale's limits.
 */
#include "tests/editor/support/DisplayAvailability.h"
#include "tests/editor/support/EditorSnapshot.h"
#include "tests/editor/support/EditorTestAccess.h"

#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    using Box = juce::Rectangle<int>;
    using Access = EditorTestAccess;

    // Tells in which view a row is checked. A row marked both is compared before and after the
    // toggle, so it also proves that switching views leaves that rectangle where it was.
    enum class View { simple, fine, both };

    // One expected rectangle. A control can have two rows: declickSensSlider is STRENGTH in the
    // simple view and SENSITIVITY in the fine-tune view, with different bounds.
    struct Placement
    {
        const char* what;
        // Reads the rectangle from the editor it is given at the moment of the call, so the same
        // row stays usable after a resize or a toggle.
        std::function<juce::Rectangle<int> (TamsioEditor&)> bounds;
        Box expected;
        View view;
    };

    // Wraps an accessor so that it can sit in a row. As a template it takes accessors for
    // different component types; they just need a result with getBounds(), which JUCE gives
    // relative to the component's parent.
    template <typename Member>
    std::function<Box (TamsioEditor&)> boundsOf (Member member)
    {
        return [member] (TamsioEditor& editor) { return member (editor).getBounds(); };
    }

    // Cards are compared through the editor's list of areas, not as components. The number must be
    // one of EditorLayout's card constants, since it is used directly as an index.
    std::function<Box (TamsioEditor&)> cardArea (int card)
    {
        return [card] (TamsioEditor& editor) { return Access::cardAreas (editor)[static_cast<size_t> (card)]; };
    }

    // The window's frame: the same in both views.
    std::vector<Placement> frameAt1140()
    {
        // The cards share 1140 - 2 * 14 = 1112 px; less three gaps of 10 that leaves 1082, so
        // three columns get 270 and the last takes the remaining 272. The lower row ends 10 px
        // above the window's bottom edge, 431 + 211 = 642. The preset block, undo and redo are
        // centred as one group of 369 px: (1140 - 369) / 2 gives 385.
        return {
            { "master", boundsOf (Access::masterButton), { 214, 14, 96, 28 }, View::both },
            { "mono", boundsOf (Access::monoButton), { 956, 14, 128, 28 }, View::both },
            { "settings", boundsOf (Access::settingsButton), { 1092, 12, 32, 32 }, View::both },
            { "preset block", [] (TamsioEditor& e) { return Access::presetBlockArea (e); }, { 385, 12, 294, 32 }, View::both },
            { "previous", boundsOf (Access::prevPresetButton), { 385, 12, 28, 32 }, View::both },
            { "trigger", boundsOf (Access::presetTrigger), { 413, 12, 238, 32 }, View::both },
            { "next", boundsOf (Access::nextPresetButton), { 651, 12, 28, 32 }, View::both },
            { "undo", boundsOf (Access::undoButton), { 685, 12, 32, 32 }, View::both },
            { "redo", boundsOf (Access::redoButton), { 722, 12, 32, 32 }, View::both },
            { "hero", [] (TamsioEditor& e) { return Access::heroArea (e); }, { 14, 66, 1112, 135 }, View::both },
            { "status pill", boundsOf (Access::statusPill), { 970, 72, 146, 24 }, View::both },
            { "floor caption", boundsOf (Access::floorCaption), { 884, 72, 74, 10 }, View::both },
            { "floor value", boundsOf (Access::floorValue), { 884, 82, 74, 14 }, View::both },
            { "true peak value", boundsOf (Access::truePeakValue), { 788, 82, 86, 14 }, View::both },
            { "out value", boundsOf (Access::outValue), { 690, 82, 88, 14 }, View::both },
            { "in caption", boundsOf (Access::inCaption), { 592, 72, 88, 10 }, View::both },
            { "waveform", boundsOf (Access::waveformView), { 24, 101, 1092, 94 }, View::both },
            { "DE-CLICK card", cardArea (EditorLayout::declickCard), { 14, 211, 270, 210 }, View::both },
            { "DENOISE card", cardArea (EditorLayout::denoiseCard), { 14, 431, 270, 211 }, View::both },
            { "TONE EQ card", cardArea (EditorLayout::eqCard), { 294, 211, 270, 210 }, View::both },
            { "LEVEL card", cardArea (EditorLayout::levelCard), { 294, 431, 270, 211 }, View::both },
            { "DE-ESS card", cardArea (EditorLayout::deessCard), { 574, 211, 270, 210 }, View::both },
            { "PAUSE CLEANUP card", cardArea (EditorLayout::gateCard), { 574, 431, 270, 211 }, View::both },
            { "OUTPUT card", cardArea (EditorLayout::outputCard), { 854, 211, 272, 342 }, View::both },
            { "FINE-TUNE card", cardArea (EditorLayout::fineTuneCard), { 854, 563, 272, 79 }, View::both },
            { "DE-CLICK title", boundsOf (Access::declickTitle), { 25, 220, 248, 27 }, View::both },
            { "fine-tune button", boundsOf (Access::fineTuneButton), { 865, 574, 250, 34 }, View::both },
            { "fine-tune hint", boundsOf (Access::fineTuneHint), { 865, 613, 250, 17 }, View::both },
            // Card contents.
            { "sparks", boundsOf (Access::clickSparkView), { 25, 278, 248, 42 }, View::simple },
            { "STRENGTH", boundsOf (Access::declickSensSlider), { 25, 330, 248, 38 }, View::simple },
            { "ceiling", boundsOf (Access::ceilingSlider), { 906, 273, 42, 250 }, View::simple },
            { "output meter", boundsOf (Access::outputMeter), { 1031, 273, 42, 250 }, View::simple },
            { "SENSITIVITY", boundsOf (Access::declickSensSlider), { 25, 255, 248, 26 }, View::fine },
            { "MAX REDUCE", boundsOf (Access::declickReduceSlider), { 25, 286, 248, 26 }, View::fine },
            { "HF FOCUS", boundsOf (Access::declickHfSlider), { 25, 317, 248, 26 }, View::fine },
            { "output meter", boundsOf (Access::outputMeter), { 1080, 255, 32, 269 }, View::fine },
            { "checklist", boundsOf (Access::specChecklist), { 865, 407, 202, 137 }, View::fine },
        };
    }

    // The smallest window: the pills keep their widths, the preset block
    // follows the master pill, the hero and the FINE-TUNE card are at their
    // minimum heights and the readout columns shrink with the scale of 0.85.
    std::vector<Placement> frameAt940()
    {
        // Centring the preset group would start it at (940 - 369) / 2 = 285, inside the master
        // pill that ends at 310, so it starts 14 px after the pill, at 324. The readout widths are
        // those of the 1140 table times 0.85, rounded: 74 becomes 63, 86 becomes 73 and 88 becomes
        // 75.
        return {
            { "master", boundsOf (Access::masterButton), { 214, 14, 96, 28 }, View::both },
            { "mono", boundsOf (Access::monoButton), { 756, 14, 128, 28 }, View::both },
            { "settings", boundsOf (Access::settingsButton), { 892, 12, 32, 32 }, View::both },
            { "preset block", [] (TamsioEditor& e) { return Access::presetBlockArea (e); }, { 324, 12, 294, 32 }, View::both },
            { "undo", boundsOf (Access::undoButton), { 624, 12, 32, 32 }, View::both },
            { "redo", boundsOf (Access::redoButton), { 661, 12, 32, 32 }, View::both },
            { "hero", [] (TamsioEditor& e) { return Access::heroArea (e); }, { 14, 66, 912, 114 }, View::both },
            { "status pill", boundsOf (Access::statusPill), { 770, 72, 146, 24 }, View::both },
            { "floor value", boundsOf (Access::floorValue), { 695, 82, 63, 14 }, View::both },
            { "true peak value", boundsOf (Access::truePeakValue), { 612, 82, 73, 14 }, View::both },
            { "out value", boundsOf (Access::outValue), { 527, 82, 75, 14 }, View::both },
            { "in value", boundsOf (Access::inValue), { 442, 82, 75, 14 }, View::both },
            { "waveform", boundsOf (Access::waveformView), { 24, 101, 892, 73 }, View::both },
            { "DE-CLICK card", cardArea (EditorLayout::declickCard), { 14, 190, 220, 164 }, View::both },
            { "DENOISE card", cardArea (EditorLayout::denoiseCard), { 14, 364, 220, 164 }, View::both },
            { "TONE EQ card", cardArea (EditorLayout::eqCard), { 244, 190, 220, 164 }, View::both },
            { "LEVEL card", cardArea (EditorLayout::levelCard), { 244, 364, 220, 164 }, View::both },
            { "DE-ESS card", cardArea (EditorLayout::deessCard), { 474, 190, 220, 164 }, View::both },
            { "PAUSE CLEANUP card", cardArea (EditorLayout::gateCard), { 474, 364, 220, 164 }, View::both },
            { "OUTPUT card", cardArea (EditorLayout::outputCard), { 704, 190, 222, 262 }, View::both },
            { "FINE-TUNE card", cardArea (EditorLayout::fineTuneCard), { 704, 462, 222, 66 }, View::both },
            { "sparks", boundsOf (Access::clickSparkView), { 25, 245, 198, 29 }, View::simple },
            { "STRENGTH", boundsOf (Access::declickSensSlider), { 25, 284, 198, 30 }, View::simple },
            { "ceiling", boundsOf (Access::ceilingSlider), { 744, 252, 42, 170 }, View::simple },
            { "output meter", boundsOf (Access::outputMeter), { 844, 252, 42, 170 }, View::simple },
            { "SENSITIVITY", boundsOf (Access::declickSensSlider), { 25, 234, 198, 20 }, View::fine },
            { "MAX REDUCE", boundsOf (Access::declickReduceSlider), { 25, 259, 198, 20 }, View::fine },
            { "HF FOCUS", boundsOf (Access::declickHfSlider), { 25, 284, 198, 11 }, View::fine },
            { "output meter", boundsOf (Access::outputMeter), { 880, 234, 32, 189 }, View::fine },
            { "checklist", boundsOf (Access::specChecklist), { 715, 386, 152, 57 }, View::fine },
        };
    }

    // The largest window: the hero and the FINE-TUNE card at their maximum
    // heights, the pills and columns grown with the scale of 1680 / 1140.
    std::vector<Placement> frameAt1680()
    {
        // With room to spare the preset group is centred again, (1680 - 369) / 2 giving 655. The
        // readouts widen by 1680 / 1140 = 1.47, so 74 becomes 109, while their height of 14 and
        // the 32 px square buttons stay as they are.
        return {
            { "master", boundsOf (Access::masterButton), { 214, 14, 127, 28 }, View::both },
            { "mono", boundsOf (Access::monoButton), { 1443, 14, 181, 28 }, View::both },
            { "settings", boundsOf (Access::settingsButton), { 1632, 12, 32, 32 }, View::both },
            { "preset block", [] (TamsioEditor& e) { return Access::presetBlockArea (e); }, { 655, 12, 294, 32 }, View::both },
            { "redo", boundsOf (Access::redoButton), { 992, 12, 32, 32 }, View::both },
            { "hero", [] (TamsioEditor& e) { return Access::heroArea (e); }, { 14, 66, 1652, 178 }, View::both },
            { "status pill", boundsOf (Access::statusPill), { 1510, 72, 146, 24 }, View::both },
            { "floor value", boundsOf (Access::floorValue), { 1389, 82, 109, 14 }, View::both },
            { "true peak value", boundsOf (Access::truePeakValue), { 1252, 82, 127, 14 }, View::both },
            { "out value", boundsOf (Access::outValue), { 1112, 82, 130, 14 }, View::both },
            { "in value", boundsOf (Access::inValue), { 972, 82, 130, 14 }, View::both },
            { "waveform", boundsOf (Access::waveformView), { 24, 101, 1632, 137 }, View::both },
            { "DE-CLICK card", cardArea (EditorLayout::declickCard), { 14, 254, 405, 343 }, View::both },
            { "DENOISE card", cardArea (EditorLayout::denoiseCard), { 14, 607, 405, 343 }, View::both },
            { "TONE EQ card", cardArea (EditorLayout::eqCard), { 429, 254, 405, 343 }, View::both },
            { "LEVEL card", cardArea (EditorLayout::levelCard), { 429, 607, 405, 343 }, View::both },
            { "DE-ESS card", cardArea (EditorLayout::deessCard), { 844, 254, 405, 343 }, View::both },
            { "PAUSE CLEANUP card", cardArea (EditorLayout::gateCard), { 844, 607, 405, 343 }, View::both },
            { "OUTPUT card", cardArea (EditorLayout::outputCard), { 1259, 254, 407, 592 }, View::both },
            { "FINE-TUNE card", cardArea (EditorLayout::fineTuneCard), { 1259, 856, 407, 94 }, View::both },
            { "sparks", boundsOf (Access::clickSparkView), { 25, 388, 383, 42 }, View::simple },
            { "STRENGTH", boundsOf (Access::declickSensSlider), { 25, 440, 383, 38 }, View::simple },
            { "ceiling", boundsOf (Access::ceilingSlider), { 1345, 316, 42, 500 }, View::simple },
            { "output meter", boundsOf (Access::outputMeter), { 1537, 316, 42, 500 }, View::simple },
            { "SENSITIVITY", boundsOf (Access::declickSensSlider), { 25, 298, 383, 26 }, View::fine },
            { "MAX REDUCE", boundsOf (Access::declickReduceSlider), { 25, 329, 383, 26 }, View::fine },
            { "HF FOCUS", boundsOf (Access::declickHfSlider), { 25, 360, 383, 26 }, View::fine },
            { "output meter", boundsOf (Access::outputMeter), { 1620, 298, 32, 519 }, View::fine },
            { "checklist", boundsOf (Access::specChecklist), { 1270, 450, 337, 387 }, View::fine },
        };
    }

    struct SizeCase
    {
        int width, height;
        // A pointer to the table function, not the table itself, so the rows are built when a test
        // asks for them and not while the suite is being registered.
        std::vector<Placement> (*placements)();
    };

    // Compares one editor with the table for its size. GoogleTest builds a new fixture object for
    // each test, so a view toggled in one case does not carry over to the next.
    class EditorLayoutAtSize : public ::testing::TestWithParam<SizeCase>
    {
    protected:
        void SetUp() override { TAMSIO_SKIP_WITHOUT_DISPLAY(); }

        void openAt (int width, int height)
        {
            // The release comes before setSize here and at the other resizes in these tests; keep
            // the two together and in this order.
            Access::releaseSize (editor());
            open.setSize (width, height);
        }

        TamsioEditor& editor() { return Access::of (open.editor()); }

        // Checks the rows of one view plus the shared ones. Rows of the other view are left out
        // because hidden controls may still have bounds from an earlier size. EXPECT instead of
        // ASSERT lets one run report each row that is off, with its name and size.
        void expectPlacements (View view)
        {
            for (const auto& placement : GetParam().placements())
                if (placement.view == view || placement.view == View::both)
                    EXPECT_EQ (placement.bounds (editor()), placement.expected)
                        << placement.what << " at " << GetParam().width << " x " << GetParam().height;
        }

        testing_support::OpenEditor open;
    };
}

TEST_P (EditorLayoutAtSize, PlacesEveryChildAsTheNumbersSay)
{
    openAt (GetParam().width, GetParam().height);
    // A newly opened editor must start in the simple view; otherwise the rows below would be
    // compared with the wrong view, so the test stops here.
    ASSERT_FALSE (Access::fineTuneMode (editor()));
    expectPlacements (View::simple);

    // Nothing resizes the window after this call, so the toggle itself has to place the fine-tune
    // controls for the current size.
    Access::toggleFineTuneMode (editor());
    ASSERT_TRUE (Access::fineTuneMode (editor()));
    expectPlacements (View::fine);
}

// The last argument names the cases after their size, for example 940x538. GoogleTest requires
// these names to be unique and made of letters, digits and underscores, so a second case with the
// same size would need a different scheme.
INSTANTIATE_TEST_SUITE_P (ThreeSizes, EditorLayoutAtSize,
                          ::testing::Values (SizeCase { 940, 538, frameAt940 }, SizeCase { 1140, 652, frameAt1140 },
                                             SizeCase { 1680, 960, frameAt1680 }),
                          [] (const auto& info) { return std::to_string (info.param.width) + "x" + std::to_string (info.param.height); });

TEST (EditorLayout, TheOtherViewsControlsKeepTheirBoundsWhileHidden)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();
    testing_support::OpenEditor open;
    auto& editor = Access::of (open.editor());
    // Going to the fine-tune view and back gives the slider its bounds for the opening size, so
    // there is a real position to compare with after the resize.
    Access::toggleFineTuneMode (editor);
    const auto reduceAt1140 = Access::declickReduceSlider (editor).getBounds();
    Access::toggleFineTuneMode (editor);

    Access::releaseSize (editor);
    open.setSize (1680, 960);

    EXPECT_EQ (Access::clickSparkView (editor).getBounds(), EditorLayout::compute (1680, 960).simple.clickSpark);
    // The tables have this slider at (25, 286, 248, 26) for a width of 1140 and at (25, 329, 383,
    // 26) for 1680, so a move would show up here.
    EXPECT_EQ (Access::declickReduceSlider (editor).getBounds(), reduceAt1140) << "a hidden fine-tune control is not moved";
    EXPECT_FALSE (Access::declickReduceSlider (editor).isVisible());
}

// Needs no display, because compute takes just a width and a height. Equal input must give equal
// rectangles, so no state may carry over from one call to the next.
TEST (EditorLayout, RunningTwiceGivesTheSameBounds)
{
    const auto first = EditorLayout::compute (1360, 778);
    const auto second = EditorLayout::compute (1360, 778);
    EXPECT_EQ (first.cardAreas, second.cardAreas);
    EXPECT_EQ (first.fine.specChecklist, second.fine.specChecklist);
    EXPECT_EQ (first.simple.clickSpark, second.simple.clickSpark);
}

// The scale is width / 1140, held between 0.85 and 1.85. Those limits are met at 969 and 2109 px,
// so of these cases just 1140 and 1680 show the plain ratio; 2200 / 1140 = 1.93 comes down to
// 1.85.
TEST (EditorLayout, UiScaleFollowsTheWidthWithinItsLimits)
{
    const struct { int width; float scale; } cases[] = {
        { 800, 0.85f },         // narrower than the minimum window counts as 940
        { 940, 0.85f },         // 940 / 1140 = 0.82 is clamped up
        { 1140, 1.0f },
        { 1680, 1680.0f / 1140.0f },
        { 2200, 1.85f },        // clamped down
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (EditorLayout::scaleForWidth (c.width), c.scale) << c.width;
}

// What decides is whether a panel is visible at the moment of the resize: the visible one is
// stretched over the whole window, the hidden one keeps its old bounds.
TEST (EditorLayout, AnOpenPanelFollowsAResizeAndAHiddenOneIsLeftAlone)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();
    testing_support::OpenEditor open;
    auto& editor = Access::of (open.editor());
    auto& about = *Access::aboutOverlay (editor);
    auto& settings = *Access::settingsOverlay (editor);
    // Shown directly instead of through a button, while settings stays as the editor opened it.
    // The bounds saved next are a copy, so the resize cannot change them.
    about.setVisible (true);
    const auto settingsBefore = settings.getBounds();

    Access::releaseSize (editor);
    open.setSize (1360, 778);

    EXPECT_EQ (about.getBounds(), Box (0, 0, 1360, 778));
    EXPECT_EQ (settings.getBounds(), settingsBefore);
    EXPECT_EQ (Access::tooltipOverlay (editor).getBounds(), Box (0, 0, 1360, 778));
}
