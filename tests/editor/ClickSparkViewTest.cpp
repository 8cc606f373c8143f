/*
 * Pushes ticks into a ClickSparkView and checks its history of 64 slots, both as numbers from
 * sparkAt and as rendered pixels. Each push shifts the older slots one place left, so index 63
 * holds the newest tick and index 0 the oldest. The second argument of a push sets the lit state.
 */
#include "editor/views/ClickSparkView.h"
#include "tests/editor/support/ViewRendering.h"

#include <gtest/gtest.h>

using testing_support::renderView;
using testing_support::samePixels;

TEST (ClickSparkView, OneSlotPerTickOverTheLast64)
{
    ClickSparkView view;
    view.pushEvent (true, true);
    EXPECT_EQ (view.sparkAt (63), 1.0f) << "the newest slot is at the right";
    for (int tick = 0; tick < 63; ++tick)
        view.pushEvent (false, true);
    EXPECT_EQ (view.sparkAt (0), 1.0f) << "63 ticks later it is the oldest";

    // This is the 64th empty tick, so the spark leaves slot 0 and every slot reads 0.
    view.pushEvent (false, true);
    for (int age = 0; age < ClickSparkView::numSlots; ++age)
        EXPECT_EQ (view.sparkAt (age), 0.0f) << age;
}

TEST (ClickSparkView, ASparkDisappearsAfter64EmptyTicks)
{
    ClickSparkView fresh, sparked;
    sparked.pushEvent (true, true);
    // Shows that the spark is drawn; without this check the equality below would also pass for a
    // view that stays blank.
    EXPECT_FALSE (samePixels (renderView (sparked, 248, 42), renderView (fresh, 248, 42)));
    for (int tick = 0; tick < ClickSparkView::numSlots; ++tick)
        sparked.pushEvent (false, true);
    EXPECT_TRUE (samePixels (renderView (sparked, 248, 42), renderView (fresh, 248, 42)));
}

TEST (ClickSparkView, TheNewestSparkIsTheBrightest)
{
    struct Case
    {
        int index;
        bool lit;
        float expected;
    };
    // Lit values rise evenly with the index: 0.25 + 0.75 x 21 / 63 = 0.5. Unlit ones are 0.3 times
    // the lit value, so index 0 gives 0.25 x 0.3 = 0.075.
    const Case cases[] = { { 0, true, 0.25f }, { 63, true, 1.0f }, { 21, true, 0.5f },
                           { 63, false, 0.3f }, { 0, false, 0.075f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ClickSparkView::sparkBrightness (c.index, c.lit), c.expected) << c.index << " " << c.lit;

    ClickSparkView view;
    for (int tick = 0; tick < ClickSparkView::numSlots; ++tick)
        view.pushEvent (true, true);
    const auto image = renderView (view, 248, 42);
    // Spark cores at x = i x 232 / 63 + 8; compare the oldest with the newest.
    EXPECT_LT (image.getPixelAt (8, 21).getBrightness(), image.getPixelAt (240, 21).getBrightness());
}

TEST (ClickSparkView, TakesItsLitStateFromEachPush)
{
    ClickSparkView view;
    view.pushEvent (false, false);
    EXPECT_FALSE (view.isActive());
    view.pushEvent (true, true);
    EXPECT_TRUE (view.isActive());
}
