/*
 * Checks the noise profile view through its mapping from band level to height and through rendered
 * images of 248 x 99. Each view gets its bands and its profile, active or learning flags before it
 * is rendered. The test then compares images or reads single pixels and the row where the curve
 * crosses a column. The curve lies at y = 95 - 91 x fraction, so the expected rows depend on
 * bandFraction and on this image height.
 */
#include "editor/controls/Palette.h"
#include "editor/views/NoiseProfileView.h"
#include "tests/editor/support/ViewRendering.h"

#include <gtest/gtest.h>

#include <algorithm>

using testing_support::renderView;
using testing_support::samePixels;

namespace
{
    std::array<float, NoiseProfileView::numBands> flatBands (float levelDb)
    {
        std::array<float, NoiseProfileView::numBands> bands {};
        bands.fill (levelDb);
        return bands;
    }

    // The row where column x of an image is brightest: where a curve crosses it.
    int brightestRow (const juce::Image& image, int x)
    {
        int best = 0;
        // The strict comparison keeps the upper of two equally bright rows.
        for (int y = 1; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getBrightness() > image.getPixelAt (x, best).getBrightness())
                best = y;
        return best;
    }
}

TEST (NoiseProfileView, BandLevelsMapFromMinus95ToMinus25)
{
    struct Case
    {
        float levelDb, expected;
        const char* why;
    };
    // The fraction is (level + 95) / 70, kept between 0.04 and 1: -60 gives 35 / 70 = 0.5, and
    // -92.2 gives 2.8 / 70 = 0.04, the point where the curve leaves the floor.
    const Case cases[] = {
        { -100.0f, 0.04f, "below the range sits on the 4 % floor" },
        { -95.0f, 0.04f, "the bottom of the range too" },
        { -92.2f, 0.04f, "the floor reaches up to 2.8 dB above -95" },
        { -62.0f, 33.0f / 70.0f, "the learning line" },
        { -60.0f, 0.5f, "the middle" },
        { -25.0f, 1.0f, "the top" },
        { 0.0f, 1.0f, "above the range stays at the top" },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (NoiseProfileView::bandFraction (c.levelDb), c.expected, 1e-6) << c.why;
}

TEST (NoiseProfileView, FirstLearnDrawsTheFlatLineOfMinus62)
{
    NoiseProfileView learning, learnedFlat;
    // Learning alone has to be enough: with no bands, profile or active flag set, the view draws
    // the same lit line as an active one with -62 in each band.
    learning.setLearning (true);
    learnedFlat.setBands (flatBands (-62.0f));
    learnedFlat.setHasProfile (true);
    learnedFlat.setActive (true);

    const auto image = renderView (learning, 248, 99);
    EXPECT_TRUE (samePixels (image, renderView (learnedFlat, 248, 99)));

    // Drawing height 91 from y 4: the line at 95 - 91 x 33 / 70 = 52.1.
    EXPECT_EQ (brightestRow (image, 120), 52);
    EXPECT_EQ (brightestRow (image, 30), 52) << "flat";
}

TEST (NoiseProfileView, WithoutProfileOrLearnItShowsTheText)
{
    NoiseProfileView empty, withProfile;
    withProfile.setBands (flatBands (-70.0f));
    withProfile.setHasProfile (true);
    const auto emptyImage = renderView (empty, 248, 99);
    EXPECT_FALSE (samePixels (emptyImage, renderView (withProfile, 248, 99)));

    // Only the centred text differs from the bare frame.
    bool textDrawn = false;
    // Text leaves gaps between its strokes, so the row is scanned until one pixel differs from the
    // panel colour.
    for (int x = 60; x < 190 && ! textDrawn; ++x)
        textDrawn = emptyImage.getPixelAt (x, 49) != juce::Colour (Palette::panel);
    EXPECT_TRUE (textDrawn);
    EXPECT_EQ (emptyImage.getPixelAt (20, 20), juce::Colour (Palette::panel));
}

TEST (NoiseProfileView, ExtremeBandsSitOnTheFloorAndAtTheTop)
{
    NoiseProfileView view;
    auto bands = flatBands (-100.0f);
    std::fill (bands.end() - 4, bands.end(), 0.0f);
    view.setBands (bands);
    view.setHasProfile (true);
    view.setActive (true);
    const auto image = renderView (view, 248, 99);

    // Floor at 95 - 91 x 0.04 = 91.4 on the left; the last four bands (x 227
    // to 242) at the top, y 4.
    EXPECT_EQ (brightestRow (image, 40), 91);
    // 0 dB is above -25 and is clamped to the fraction 1, hence 95 - 91 x 1 = 4.
    EXPECT_EQ (brightestRow (image, 236), 4);
}

TEST (NoiseProfileView, DimmedUnlessActiveOrLearning)
{
    NoiseProfileView dimmed, lit;
    for (auto* view : { &dimmed, &lit })
    {
        view->setBands (flatBands (-60.0f));
        view->setHasProfile (true);
    }
    lit.setActive (true);
    // The line at 95 - 91 x 0.5 = 49.5 covers rows 49 and 50 in part; row 49's
    // colour is the stroke's over the fill.
    const auto dimmedPixel = renderView (dimmed, 248, 99).getPixelAt (120, 49);
    const auto litPixel = renderView (lit, 248, 99).getPixelAt (120, 49);
    // The margin of 60 asks for a clear difference and not a rounding one. The sum is an int, so
    // it cannot wrap at 255.
    EXPECT_GT (litPixel.getBlue(), dimmedPixel.getBlue() + 60);
}
