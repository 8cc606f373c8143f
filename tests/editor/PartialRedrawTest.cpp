#include "tests/editor/support/DisplayAvailability.h"
#include "tests/editor/support/EditorTestAccess.h"
#include "tests/editor/support/RecordingWindow.h"
#include "tests/editor/support/ViewReadings.h"
#include "tests/support/TestHelpers.h"

#include "editor/ScreenVisibility.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
    using Access = EditorTestAccess;

    // The first pixel where two pictures differ.
    std::optional<juce::Point<int>> firstDifference (const juce::Image& a, const juce::Image& b)
    {
        const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (pa.getPixelColour (x, y) != pb.getPixelColour (x, y))
                    return juce::Point<int> (x, y);
        return std::nullopt;
    }

    // The editor's own layer of a whole repaint, copied from its backing image
    // or drawn anew, but for the boxes its opaque children paint over.
    juce::Image editorLayer (TamsioEditor& editor, bool drawnAnew)
    {
        juce::Image layer (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (layer);
            if (drawnAnew)
                Access::paintBackingDirectly (editor, g);
            else
                editor.paint (g);
        }
        for (const auto& covered : Access::coveredParts (editor))
            layer.clear (covered);
        return layer;
    }

    void setParameter (TamsioProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Between some ticks the user or the host moves something the editor
    // draws behind its children or a view follows.
    void moveSettings (TamsioProcessor& processor, int tick)
    {
        switch (tick)
        {
            case 4: setParameter (processor, "deessFreq", 7500.0f); break;
            case 5: setParameter (processor, "declickOn", 0.0f); break;
            case 7: setParameter (processor, "eqPresence", 1.0f); setParameter (processor, "eqPresenceDb", 4.5f); break;
            case 9: setParameter (processor, "masterActive", 0.0f); break;
            case 10: setParameter (processor, "masterActive", 1.0f); break;
            case 11: setParameter (processor, "declickOn", 1.0f); break;
            default: break;
        }
    }

    // An editor at a size, in a window that records what it repaints.
    struct RecordedEditor
    {
        RecordedEditor (int width, int height, bool fine)
        {
            processor.prepareToPlay (48000.0, 512);
            holder.reset (processor.createEditorIfNeeded());
            Access::releaseSize (editor());
            if (fine)
                Access::toggleFineTuneMode (editor());
            editor().setSize (width, height);
            window = std::make_unique<testing_support::RecordingWindow> (editor());
        }

        ~RecordedEditor()
        {
            window.reset();
            processor.editorBeingDeleted (holder.get());
        }

        TamsioEditor& editor() { return Access::of (*holder); }
        void tick() { Access::tick (editor()); }

        TamsioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> holder;
        std::unique_ptr<testing_support::RecordingWindow> window;
    };

    struct SizeCase
    {
        int width, height;
        bool fine;
    };

    class PartialRedraw : public ::testing::TestWithParam<SizeCase> {};
}

// Over ticks of moving readings and settings, the window painted only where
// each tick asked shows exactly the pixels of a whole repaint, and most ticks
// ask for much less than the whole window. The editor's layer copied from its
// backing image is the one it draws anew.
TEST_P (PartialRedraw, TicksShowTheWholeRepaintsPixels)
{
    const auto& c = GetParam();
    RecordedEditor recorded (c.width, c.height, c.fine);
    auto& window = *recorded.window;

    recorded.tick();
    auto picture = window.paintWhole();
    window.takeRepaints();

    const auto wholeArea = static_cast<double> (c.width * c.height);
    int partialTicks = 0;
    for (int tick = 1; tick <= 20; ++tick)
    {
        moveSettings (recorded.processor, tick);
        testing_support::writePlayingReadings (recorded.processor, tick);
        recorded.tick();

        const auto areas = window.paintRepaintsInto (picture);
        const auto difference = firstDifference (picture, window.paintWhole());
        ASSERT_FALSE (difference.has_value()) << "tick " << tick << ": differs at " << difference->toString()
                                              << " after repainting " << areas.getBounds().toString();
        const auto copiedBacking = firstDifference (editorLayer (recorded.editor(), false), editorLayer (recorded.editor(), true));
        ASSERT_FALSE (copiedBacking.has_value()) << "tick " << tick << ": the copied backing differs at " << copiedBacking->toString();

        double repainted = 0.0;
        for (const auto& area : areas)
            repainted += static_cast<double> (area.getWidth() * area.getHeight());
        if (repainted < 0.5 * wholeArea)
            ++partialTicks;
    }
    EXPECT_GE (partialTicks, 16) << "only a change of master state redraws the whole window";
}

INSTANTIATE_TEST_SUITE_P (SizesAndViews, PartialRedraw,
                          ::testing::Values (SizeCase { 940, 538, false }, SizeCase { 940, 538, true },
                                             SizeCase { 1140, 652, false }, SizeCase { 1140, 652, true },
                                             SizeCase { 1680, 960, false }, SizeCase { 1680, 960, true },
                                             // A host's window off the aspect ratio, with background beside the layout.
                                             SizeCase { 1300, 660, false }));

// The hover tip shows and hides by repainting its bubble and the controls
// under it, and the window then shows the pixels of a whole repaint.
TEST (PartialRedrawOfTheHoverTip, TheBubbleShowsAndHidesAsAWholeRepaintDraws)
{
    RecordedEditor recorded (1140, 652, false);
    auto& editor = recorded.editor();
    auto& window = *recorded.window;
    recorded.tick();
    auto picture = window.paintWhole();
    window.takeRepaints();

    std::vector<juce::Point<int>> tipPlaces;
    juce::StringArray tips;
    for (auto* control : editor.getChildren())
    {
        const auto centre = control->getBounds().getCentre();
        const auto tip = FloatingTooltipOverlay::findTipAt (&editor, centre);
        if (control->isVisible() && tip.isNotEmpty() && ! tips.contains (tip))
        {
            tips.add (tip);
            tipPlaces.push_back (centre);
        }
    }
    ASSERT_GE (tipPlaces.size(), 2u);

    auto& overlay = Access::tooltipOverlay (editor);
    for (const auto place : { tipPlaces.front(), tipPlaces.back(), tipPlaces.front() })
        for (int tick = 0; tick <= FloatingTooltipOverlay::ticksBeforeShowing; ++tick)
        {
            overlay.updateForMouse (&editor, place);
            const auto areas = window.paintRepaintsInto (picture);
            if (areas.isEmpty())
                continue;
            EXPECT_LT (areas.getBounds().getWidth(), editor.getWidth() / 2) << "only around the bubble";
            const auto difference = firstDifference (picture, window.paintWhole());
            ASSERT_FALSE (difference.has_value()) << "tip at " << place.toString() << ", tick " << tick
                                                  << ": differs at " << difference->toString();
        }
    EXPECT_TRUE (overlay.getShownTip().isNotEmpty());
}

// With every reading, text, meter, waveform column and the capture state as
// on the last tick, the next tick asks for no repaint at all.
TEST (PartialRedrawAtRest, ATickWithUnchangedInputsAsksForNoRepaint)
{
    struct Case
    {
        const char* what;
        bool fine, masterOn, playedBefore;
    };
    const Case cases[] = {
        { "a fresh editor, nothing playing", false, true, false },
        { "after playing, the last readings held", false, true, true },
        { "the fine-tune view after playing", true, true, true },
        { "bypassed after playing", false, false, true },
    };

    for (const auto& c : cases)
    {
        RecordedEditor recorded (1140, 652, c.fine);
        if (! c.masterOn)
            setParameter (recorded.processor, "masterActive", 0.0f);
        if (c.playedBefore)
            for (int tick = 1; tick <= 4; ++tick)
            {
                testing_support::writePlayingReadings (recorded.processor, tick);
                recorded.tick();
            }
        recorded.processor.meterReadings.clickFlag = false;

        // The click ring and the held peak settle within their spans.
        for (int tick = 0; tick < 120; ++tick)
            recorded.tick();
        recorded.window->takeRepaints();

        recorded.tick();
        EXPECT_TRUE (recorded.window->takeRepaints().isEmpty()) << c.what;
    }
}

// A tick while the window is minimised, or the editor is hidden, paints
// nothing; it still takes the waveform records and keeps the meters'
// ballistics, and the first tick on screen again repaints the whole window.
TEST (PartialRedrawOffScreen, AnEditorOffScreenPaintsNothingButKeepsItsReadings)
{
    struct Case
    {
        const char* what;
        std::function<void (RecordedEditor&, bool)> hide;
    };
    const Case cases[] = {
        { "minimised", [] (RecordedEditor& r, bool hidden) { r.window->setWindowMinimised (hidden); } },
        { "editor hidden", [] (RecordedEditor& r, bool hidden) { r.editor().setVisible (! hidden); } },
    };

    for (const auto& c : cases)
    {
        RecordedEditor recorded (1140, 652, false);
        recorded.tick();
        recorded.window->takeRepaints();

        c.hide (recorded, true);
        ASSERT_FALSE (ScreenVisibility::isOnScreen (recorded.editor())) << c.what;
        recorded.window->takeRepaints();

        auto& readings = recorded.processor.meterReadings;
        readings.truePeakDb = -6.0f;
        for (int tick = 1; tick <= 10; ++tick)
        {
            testing_support::writePlayingReadings (recorded.processor, tick);
            readings.truePeakDb = tick == 1 ? -6.0f : -30.0f;
            recorded.tick();
        }
        EXPECT_TRUE (recorded.window->takeRepaints().isEmpty()) << c.what;
        EXPECT_EQ (recorded.processor.waveformReadIndex.load(), recorded.processor.waveformWriteIndex.load())
            << c.what << ": the records are taken";
        EXPECT_FLOAT_EQ (Access::heldPeakDb (recorded.editor()), -6.0f) << c.what << ": the peak is held";
        EXPECT_LT (Access::outputPeakDisplayDb (recorded.editor()), -6.0f) << c.what << ": the display peak falls";

        c.hide (recorded, false);
        recorded.tick();
        const auto areas = recorded.window->takeRepaints();
        EXPECT_TRUE (areas.containsRectangle (recorded.editor().getLocalBounds())) << c.what;
    }
}

#if JUCE_LINUX
// A host that closes its window unmaps its own X window, so the editor's
// window inside it stays mapped and JUCE still counts the editor as showing;
// the editor then paints nothing until the host maps it again.
TEST (PartialRedrawOffScreen, AnEditorInsideAnUnmappedHostWindowPaintsNothing)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();
    struct PaintCounter : juce::ImageEffectFilter
    {
        void applyEffect (juce::Image& image, juce::Graphics& g, float scale, float alpha) override
        {
            ++paints;
            g.setOpacity (alpha);
            g.drawImage (image, juce::Rectangle<float> (static_cast<float> (image.getWidth()) / scale,
                                                        static_cast<float> (image.getHeight()) / scale));
        }
        int paints = 0;
    };

    TamsioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> holder (processor.createEditorIfNeeded());
    auto& editor = Access::of (*holder);
    Access::releaseSize (editor);

    juce::Component hostWindow;
    hostWindow.setSize (editor.getWidth(), editor.getHeight());
    hostWindow.addToDesktop (0);
    hostWindow.setVisible (true);
    editor.setVisible (true);
    editor.addToDesktop (0, hostWindow.getWindowHandle());
    PaintCounter counter;
    editor.setComponentEffect (&counter);
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return ScreenVisibility::isOnScreen (editor) && counter.paints > 0; }));

    hostWindow.setVisible (false);
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return ! ScreenVisibility::isOnScreen (editor); }));
    EXPECT_TRUE (editor.isShowing()) << "JUCE cannot tell";

    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->performAnyPendingRepaintsNow();
    counter.paints = 0;
    for (int tick = 1; tick <= 10; ++tick)
    {
        testing_support::writePlayingReadings (processor, tick);
        Access::tick (editor);
        peer->performAnyPendingRepaintsNow();
    }
    EXPECT_EQ (counter.paints, 0);
    EXPECT_EQ (processor.waveformReadIndex.load(), processor.waveformWriteIndex.load()) << "the records are taken";

    hostWindow.setVisible (true);
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return ScreenVisibility::isOnScreen (editor); }));
    Access::tick (editor);
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return counter.paints > 0; }));

    editor.setComponentEffect (nullptr);
    editor.removeFromDesktop();
    processor.editorBeingDeleted (holder.get());
}
#endif
