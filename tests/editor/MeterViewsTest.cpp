/*
 * Checks three level meters and a three-row loudness checklist, both through the static functions
 * that turn dB into a fraction, width or colour and through the pixels of rendered views. The
 * meter scales are linear and clamped at both ends, so their tables hold values at the ends, in
 * the middle and beyond. The checklist is driven by updateChecks, which has to run before its
 * rows, mode and texts are read. The pixel tests fix the image size, as the coordinates they read
 * follow from it.
 */
#include "editor/controls/Palette.h"
#include "editor/views/GrBarMeter.h"
#include "editor/views/LufsTargetMeter.h"
#include "editor/views/SmoothOutputMeter.h"
#include "editor/views/SpecChecklistView.h"
#include "tests/editor/support/ViewRendering.h"

#include <gtest/gtest.h>

using testing_support::renderView;
using testing_support::samePixels;

TEST (GrBarMeter, FillFollowsTheFullScale)
{
    struct Case
    {
        float valueDb, fullScaleDb, trackWidth, expected;
        const char* why;
    };
    // The width is the value over the full scale, clamped to 0..1, times the track: 8 / 16 x 100 =
    // 50. In the last row the divisor is raised from 0.25 to 1, giving 0.5 / 1 x 100 = 50, where
    // 0.25 would have filled the track.
    const Case cases[] = {
        { 0.0f, 16.0f, 100.0f, 0.0f, "no reduction, empty track" },
        { 8.0f, 16.0f, 100.0f, 50.0f, "half of the LEVEL scale" },
        { 6.0f, 12.0f, 100.0f, 50.0f, "half of the LIMITER scale" },
        { 16.0f, 16.0f, 100.0f, 100.0f, "full scale fills the track" },
        { 30.0f, 12.0f, 100.0f, 100.0f, "above full scale stays full" },
        { -3.0f, 16.0f, 100.0f, 0.0f, "a negative reading draws nothing" },
        { 0.5f, 0.25f, 100.0f, 50.0f, "a full scale below 1 dB counts as 1 dB" },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (GrBarMeter::fillWidth (c.valueDb, c.fullScaleDb, c.trackWidth), c.expected) << c.why;
}

TEST (GrBarMeter, OnlyAFillWiderThanOnePixelIsDrawn)
{
    GrBarMeter empty (16.0f), onePixel (16.0f), twoPixels (16.0f);
    onePixel.setValue (16.0f / 100.0f);  // 1 px of a 100 px track
    twoPixels.setValue (2.0f * 16.0f / 100.0f);

    // A view 102 px wide leaves a 100 px track, so the values above come to 1 and 2 px.
    const auto emptyImage = renderView (empty, 102, 10);
    EXPECT_TRUE (samePixels (renderView (onePixel, 102, 10), emptyImage));
    EXPECT_FALSE (samePixels (renderView (twoPixels, 102, 10), emptyImage));
}

TEST (GrBarMeter, AboveFullScaleLooksLikeFullScale)
{
    GrBarMeter full (12.0f), over (12.0f);
    full.setValue (12.0f);
    over.setValue (40.0f);
    EXPECT_TRUE (samePixels (renderView (over, 120, 10), renderView (full, 120, 10)));

    const auto image = renderView (full, 120, 10);
    // Column 116 of 120 lies inside the fill only when the fill reaches almost to the right end.
    const auto nearRightEnd = image.getPixelAt (116, 5);
    EXPECT_GT (nearRightEnd.getBlue(), 200) << "the violet-light end of the gradient";
}

TEST (LufsTargetMeter, ScaleRunsFromMinus42ToMinus6)
{
    struct Case
    {
        float levelDb, expected;
    };
    // The fraction is (level + 42) / 36: -24 dB gives 18 / 36 = 0.5. Levels outside the scale are
    // clamped to its ends.
    const Case cases[] = { { -100.0f, 0.0f }, { -42.0f, 0.0f }, { -24.0f, 0.5f }, { -16.0f, 26.0f / 36.0f },
                           { -6.0f, 1.0f }, { 3.0f, 1.0f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (LufsTargetMeter::levelToFraction (c.levelDb), c.expected) << c.levelDb;
}

TEST (LufsTargetMeter, TargetMarkerSitsOnTheScale)
{
    // A width of 38 leaves 36 px for the scale, one per dB: -16 is 26 dB above -42 and lands at
    // 26. A target of 0 is above the scale and stays at its end, 36.
    EXPECT_FLOAT_EQ (LufsTargetMeter::targetMarkerX (-16.0f, 38), 26.0f);
    EXPECT_FLOAT_EQ (LufsTargetMeter::targetMarkerX (-42.0f, 38), 0.0f);
    EXPECT_FLOAT_EQ (LufsTargetMeter::targetMarkerX (0.0f, 38), 36.0f);

    // No setter runs before the first two renders, so they show the start state: active, target
    // -16, level -100.
    LufsTargetMeter meter;
    EXPECT_EQ (renderView (meter, 38, 10).getPixelAt (26, 5), juce::Colour (Palette::white)) << "lit marker";
    EXPECT_EQ (renderView (meter, 38, 10).getPixelAt (20, 5), juce::Colour (Palette::panel)) << "-100 leaves the track empty";
    meter.setActive (false);
    EXPECT_EQ (renderView (meter, 38, 10).getPixelAt (27, 5), juce::Colour (Palette::grey)) << "dimmed marker";
}

TEST (SmoothOutputMeter, ScaleRunsFromMinus48ToPlus1)
{
    struct Case
    {
        float levelDb, expected;
    };
    // The fraction is (level + 48) / 49, which puts the middle at -23.5: 24.5 / 49 = 0.5.
    const Case cases[] = { { -100.0f, 0.0f }, { -48.0f, 0.0f }, { -23.5f, 0.5f }, { 1.0f, 1.0f }, { 6.0f, 1.0f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (SmoothOutputMeter::levelToFraction (c.levelDb), c.expected) << c.levelDb;
}

TEST (SmoothOutputMeter, HeldPeakLineShowsAboveMinus47Point5AndTurnsRedAboveZero)
{
    struct Case
    {
        float peakDb;
        bool shown;
        juce::uint32 colour;
    };
    // Both limits are exclusive: -47.5 still hides the line and 0.0 is still white. A hidden line
    // has no colour, so the 0 in those rows is not compared.
    const Case cases[] = { { -100.0f, false, 0 }, { -48.0f, false, 0 }, { -47.5f, false, 0 },
                           { -47.4f, true, Palette::white }, { 0.0f, true, Palette::white },
                           { 0.3f, true, 0xffef4444 } };
    for (const auto& c : cases)
    {
        const auto colour = SmoothOutputMeter::heldPeakColour (c.peakDb);
        // Stops the test on a mismatch, since dereferencing an empty optional below would be
        // undefined behaviour.
        ASSERT_EQ (colour.has_value(), c.shown) << c.peakDb;
        if (c.shown)
        {
            EXPECT_EQ (colour->getARGB(), c.colour) << c.peakDb;
        }
    }
}

TEST (SmoothOutputMeter, HeldPeakAboveZeroIsARedLineNearTheTop)
{
    SmoothOutputMeter meter;
    meter.setHeldPeakDb (0.3f);
    // On the same scale -24 dB lies at 246 - 242 x 24 / 49 = 127.5, far from the two rows read
    // below.
    meter.setCeilingDb (-24.0f);
    // Inner height 242 from y 4: +0.3 dB sits at 246 - 242 x 48.3 / 49 = 7.5.
    const auto image = renderView (meter, 32, 250);
    EXPECT_EQ (image.getPixelAt (16, 7), juce::Colour (0xffef4444));
    EXPECT_EQ (image.getPixelAt (16, 20), juce::Colour (Palette::panel));
}

TEST (SpecChecklistView, RowsPassByTheModesRules)
{
    struct Case
    {
        const char* why;
        int mode;
        float out, target, truePeak, ceiling, floor;
        bool signal;
        std::array<bool, 3> passes;
    };
    // The three flags stand for loudness, true peak and noise floor. ACX, mode 0 and below,
    // ignores the target and the ceiling: loudness passes from -23 to -18, true peak at -2.95 but
    // not at -2.9, the floor at -60 but not at -59.9. PODCAST wants loudness within 2.5 of the
    // target, so -13.4 against -16 is 2.6 away and fails. Its floor passes at -50 and fails at
    // -49.9. With a ceiling of -1.0, a true peak of -0.95 passes and -0.85 fails.
    const Case cases[] = {
        { "ACX inside every row", 0, -20.0f, -16.0f, -2.96f, -1.0f, -61.0f, true, { true, true, true } },
        { "ACX at every boundary", 0, -23.0f, -16.0f, -2.95f, -1.0f, -60.0f, true, { true, true, true } },
        { "ACX upper loudness boundary", 0, -18.0f, -16.0f, -2.95f, -1.0f, -60.0f, true, { true, true, true } },
        { "ACX just outside every row", 0, -17.9f, -16.0f, -2.9f, -1.0f, -59.9f, true, { false, false, false } },
        { "ACX too quiet", 0, -23.1f, -16.0f, -6.0f, -1.0f, -70.0f, true, { false, true, true } },
        { "a negative mode judges as ACX", -2, -20.0f, -16.0f, -2.96f, -1.0f, -61.0f, true, { true, true, true } },
        { "PODCAST 2.5 above the target", 1, -13.5f, -16.0f, -3.0f, -1.0f, -55.0f, true, { true, true, true } },
        { "PODCAST 2.5 below the target", 1, -18.5f, -16.0f, -3.0f, -1.0f, -50.0f, true, { true, true, true } },
        { "PODCAST just outside", 1, -13.4f, -16.0f, -0.85f, -1.0f, -49.9f, true, { false, false, false } },
        { "COMMERCIAL true peak within 0.1 of the ceiling", 2, -10.0f, -10.0f, -0.95f, -1.0f, -60.0f, true, { true, true, true } },
        { "no signal fails every row", 1, -16.0f, -16.0f, -3.0f, -1.0f, -70.0f, false, { false, false, false } },
        { "ACX without signal fails too", 0, -20.0f, -16.0f, -6.0f, -1.0f, -70.0f, false, { false, false, false } },
    };

    for (const auto& c : cases)
    {
        // A new view for each case, so no result can carry over from the case before.
        SpecChecklistView view;
        view.updateChecks (c.mode, c.out, c.target, c.truePeak, c.ceiling, c.floor, c.signal, true);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ (view.rowPasses (row), c.passes[static_cast<size_t> (row)]) << c.why << ", row " << row;
    }
}

TEST (SpecChecklistView, TitleAndRowTextsDescribeTheMode)
{
    struct Case
    {
        int mode;
        float target, ceiling, floor;
        const char* title;
        std::array<const char*, 3> rows;
    };
    // The ACX rows name fixed limits whatever target, ceiling and floor are passed. The other
    // modes print target and ceiling with one decimal and the floor as measured: -63.4521 keeps
    // its four decimals, while -95 and -100 print as -inf. Mode -1 reads as ACX and mode 7 as
    // PROMO.
    const Case cases[] = {
        { 0, -16.0f, -1.0f, -61.0f, "ACX SPEC", { "RMS -23..-18 dB", "TP <= -3.0 dBTP", "FLR <= -60 dB" } },
        { -1, -16.0f, -1.0f, -61.0f, "ACX SPEC", { "RMS -23..-18 dB", "TP <= -3.0 dBTP", "FLR <= -60 dB" } },
        { 1, -16.0f, -1.0f, -63.4521f, "PODCAST SPEC", { "LUFS -16.0 +/-2.5", "TP <= -1.0 dBTP", "FLR -63.4521 dB" } },
        { 2, -10.0f, -0.5f, -95.0f, "COMMERCIAL SPEC", { "LUFS -10.0 +/-2.5", "TP <= -0.5 dBTP", "FLR -inf" } },
        { 3, -14.0f, -2.0f, -100.0f, "PROMO SPEC", { "LUFS -14.0 +/-2.5", "TP <= -2.0 dBTP", "FLR -inf" } },
        { 7, -14.0f, -2.0f, -50.0f, "PROMO SPEC", { "LUFS -14.0 +/-2.5", "TP <= -2.0 dBTP", "FLR -50 dB" } },
    };

    for (const auto& c : cases)
    {
        SpecChecklistView view;
        // Without a signal no row passes, yet the title and texts must still be complete.
        view.updateChecks (c.mode, -30.0f, c.target, -6.0f, c.ceiling, c.floor, false, true);
        EXPECT_EQ (SpecChecklistView::titleFor (view.getMode()), c.title) << c.mode;
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ (view.getRowText (row), c.rows[static_cast<size_t> (row)]) << c.mode << ", row " << row;
    }
}
