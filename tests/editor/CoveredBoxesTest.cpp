#include "tests/editor/support/EditorTestAccess.h"

#include <gtest/gtest.h>

namespace
{
    using Access = EditorTestAccess;

    // What a child draws over a window filled with one colour.
    juce::Image paintedOver (juce::Component& child, juce::Colour window)
    {
        juce::Image image (juce::Image::ARGB, child.getWidth(), child.getHeight(), false, juce::SoftwareImageType());
        image.clear (image.getBounds(), window);
        juce::Graphics g (image);
        child.paintEntireComponent (g, true);
        return image;
    }

    struct CoverCase
    {
        int width, height;
        bool fine, masterOn;
    };

    class CoveredBoxes : public ::testing::TestWithParam<CoverCase> {};
}

// The editor leaves the window undrawn inside the boxes its children cover, so
// what a child draws there must not let the window show through: the child
// painted over two different windows gives the same pixels in its box, less
// the rounded corners and the last column, where the renderer's pinned right
// edge leaves the fill a shade short of opaque.
TEST_P (CoveredBoxes, ChildrenHideTheWindowInsideThem)
{
    const auto& c = GetParam();
    TamsioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> holder (processor.createEditorIfNeeded());
    auto& editor = Access::of (*holder);
    Access::releaseSize (editor);
    if (! c.masterOn)
        processor.valueTreeState.getParameter ("masterActive")->setValueNotifyingHost (0.0f);
    if (c.fine)
        Access::toggleFineTuneMode (editor);
    editor.setSize (c.width, c.height);
    Access::tick (editor);

    const auto boxes = Access::coveredBoxes (editor);
    ASSERT_GE (boxes.size(), 10u);
    int checked = 0;
    for (const auto& covered : boxes)
    {
        auto& owner = *const_cast<juce::Component*> (covered.owner);
        if (! owner.isVisible() || owner.getWidth() <= 0 || owner.getHeight() <= 0)
            continue;

        const auto red = paintedOver (owner, juce::Colours::red);
        const auto blue = paintedOver (owner, juce::Colours::blue);
        const auto box = (covered.box - owner.getPosition()).withTrimmedRight (1);
        constexpr int r = Access::coveredCornerRadius;
        for (const auto& part : { box.reduced (r, 0), box.reduced (0, r) })
            for (int y = part.getY(); y < part.getBottom(); ++y)
                for (int x = part.getX(); x < part.getRight(); ++x)
                    ASSERT_EQ (red.getPixelAt (x, y), blue.getPixelAt (x, y))
                        << owner.getName() << " " << owner.getBounds().toString() << " at " << x << "," << y;
        ++checked;
    }
    EXPECT_GT (checked, 5);
    processor.editorBeingDeleted (holder.get());
}

INSTANTIATE_TEST_SUITE_P (
    SizesAndViews, CoveredBoxes,
    ::testing::Values (CoverCase { 940, 538, false, true }, CoverCase { 940, 538, true, false },
                       CoverCase { 1140, 652, false, false }, CoverCase { 1140, 652, true, true },
                       CoverCase { 1680, 960, false, true }, CoverCase { 1680, 960, true, true }));
