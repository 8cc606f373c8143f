/*
 * Presses, drags and releases the de-ess pad and checks the two parameters it writes and the host
 * gestures around each drag. Most tests call the pad's mouse methods directly with events built by
 * mouseAt; one sends a drag through a real window. Listeners count begun and ended gestures over
 * the whole test, and the rule checked throughout is that each begin gets exactly one end, even
 * when the pad is switched off or destroyed mid-drag.
 */
#include "editor/views/DeEssXYPad.h"
#include "engine/TamsioProcessor.h"
#include "tests/editor/support/DisplayAvailability.h"
#include "tests/editor/support/MouseGestures.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    // Counts the change gestures the host sees on one parameter.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        // Registers its own address with the parameter, so a counter must stay where it was built
        // and must not outlive the parameter.
        explicit GestureCounter (juce::AudioProcessorParameter& watched) : parameter (watched) { parameter.addListener (this); }
        ~GestureCounter() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }

        juce::AudioProcessorParameter& parameter;
        int begun = 0;
        int ended = 0;
    };

    // Builds a left-button event whose mouse-down position equals its current position, also for
    // drags. It therefore carries no drag distance, and only the position itself can steer the
    // pad.
    juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &target, &target, now, position, now, 1, false);
    }

    // A pad of 216 x 136 (inner area 200 x 120) on a fresh processor's parameters.
    struct PadFixture : ::testing::Test
    {
        // The order of members matters: the processor is built first and destroyed last, and the
        // pad goes before the counters, so gestures ended by its destructor are still counted.
        TamsioProcessor processor;
        juce::RangedAudioParameter& freq = *processor.valueTreeState.getParameter ("deessFreq");
        juce::RangedAudioParameter& amount = *processor.valueTreeState.getParameter ("deessAmount");
        juce::RangedAudioParameter& width = *processor.valueTreeState.getParameter ("deessWidth");
        GestureCounter freqGestures { freq };
        GestureCounter amountGestures { amount };
        GestureCounter widthGestures { width };
        std::unique_ptr<DeEssXYPad> pad = std::make_unique<DeEssXYPad> (processor.valueTreeState);

        PadFixture() { pad->setSize (216, 136); }

        void press (float x, float y) { pad->mouseDown (mouseAt (*pad, { x, y })); }
        void drag (float x, float y) { pad->mouseDrag (mouseAt (*pad, { x, y })); }
        void release (float x, float y) { pad->mouseUp (mouseAt (*pad, { x, y })); }

        // The counts are totals since the start of the test, not since the last call, so a second
        // complete drag is expected as 2 and 2.
        void expectGestures (int begun, int ended, const char* why)
        {
            EXPECT_EQ (freqGestures.begun, begun) << why;
            EXPECT_EQ (freqGestures.ended, ended) << why;
            EXPECT_EQ (amountGestures.begun, begun) << why;
            EXPECT_EQ (amountGestures.ended, ended) << why;
            EXPECT_EQ (widthGestures.begun + widthGestures.ended, 0) << why << ": the width is only read";
        }
    };
}

TEST (DeEssXYPad, PositionMapsToFrequencyAcrossAndAmountDownward)
{
    struct Case
    {
        float x, y;
        int width, height;
        float frequency, amount;
        const char* why;
    };
    // 216 x 136: inner 200 x 120, amount from y 34.4 (0) to 111.2 (1).
    const Case cases[] = {
        { 8.0f, 34.4f, 216, 136, 0.0f, 0.0f, "top left of the mapped area" },
        { 208.0f, 111.2f, 216, 136, 1.0f, 1.0f, "bottom right" },
        { 108.0f, 72.8f, 216, 136, 0.5f, 0.5f, "centre" },
        { -40.0f, -40.0f, 216, 136, 0.0f, 0.0f, "past the top left clamps to 0" },
        { 400.0f, 400.0f, 216, 136, 1.0f, 1.0f, "past the bottom right clamps to 1" },
        { 8.5f, 8.5f, 10, 10, 0.5f, 0.5f, "a pad smaller than its insets divides by 1" },
    };
    for (const auto& c : cases)
    {
        const auto values = DeEssXYPad::positionToValues ({ c.x, c.y }, c.width, c.height);
        EXPECT_NEAR (values.x, c.frequency, 1e-4) << c.why;
        EXPECT_NEAR (values.y, c.amount, 1e-4) << c.why;
    }
}

TEST_F (PadFixture, ADragIsOneGesturePairOfEachParameter)
{
    press (108.0f, 72.8f);
    expectGestures (1, 0, "pressed");
    EXPECT_NEAR (freq.getValue(), 0.5f, 1e-4);
    EXPECT_NEAR (amount.getValue(), 0.5f, 1e-4);

    drag (150.0f, 90.0f);
    // Both coordinates lie outside the pad, so the values clamp to the exact ends and can be
    // compared without a tolerance.
    drag (-30.0f, 300.0f);
    expectGestures (1, 0, "dragging");
    EXPECT_EQ (freq.getValue(), 0.0f) << "dragged past the left edge";
    EXPECT_EQ (amount.getValue(), 1.0f) << "dragged past the bottom edge";

    release (-30.0f, 300.0f);
    expectGestures (1, 1, "released");
    EXPECT_FALSE (pad->isDragging());

    press (50.0f, 50.0f);
    release (50.0f, 50.0f);
    expectGestures (2, 2, "a second drag");
}

TEST_F (PadFixture, ARealDragThroughTheWindowIsOneGesturePairOfEachParameter)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();
    pad->addToDesktop (0);
    pad->setVisible (true);
    testing_support::pumpMessagesUntil ([this] { return pad->isShowing(); });
    testing_support::runPendingMessages();
    testing_support::MouseGestures mouse (*pad);

    // The last point is outside the 216 x 136 pad. JUCE keeps sending the drag to the component
    // that took the press, so the pad still gets the movement and the release.
    mouse.drag ({ 108, 73 }, { { 130, 80 }, { 160, 95 }, { 400, 300 } });
    testing_support::runPendingMessages();

    expectGestures (1, 1, "one drag");
    EXPECT_EQ (freq.getValue(), 1.0f) << "released past the right edge";
    EXPECT_EQ (amount.getValue(), 1.0f) << "released past the bottom edge";
    EXPECT_EQ (pad->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CrosshairCursor));
    pad->removeFromDesktop();
}

TEST_F (PadFixture, AnInactivePadTakesNoPress)
{
    const float freqBefore = freq.getValue();
    const float amountBefore = amount.getValue();
    pad->setActive (false);

    // These points would change both values on an active pad; refusing the press must also disarm
    // the drag and release that follow.
    press (20.0f, 100.0f);
    drag (190.0f, 40.0f);
    release (190.0f, 40.0f);

    expectGestures (0, 0, "inactive pad");
    EXPECT_EQ (freq.getValue(), freqBefore);
    EXPECT_EQ (amount.getValue(), amountBefore);
}

TEST_F (PadFixture, TurningInactiveMidDragEndsBothGesturesAtOnce)
{
    press (108.0f, 72.8f);
    // The gestures end here and not at the release, which may come much later or not at all.
    pad->setActive (false);
    expectGestures (1, 1, "the pad turned inactive");
    EXPECT_FALSE (pad->isDragging());

    const float freqAfter = freq.getValue();
    // On an active pad this would set the frequency to (200 - 8) / 200 = 0.96.
    drag (200.0f, 100.0f);
    EXPECT_EQ (freq.getValue(), freqAfter) << "an inactive pad ignores the rest of the drag";
    release (200.0f, 100.0f);
    expectGestures (1, 1, "the release ends nothing twice");
}

TEST_F (PadFixture, DestroyingThePadMidDragEndsBothGestures)
{
    press (60.0f, 60.0f);
    // Only the destructor is left to send the ends; without them the host would hold two gestures
    // that never close.
    pad.reset();
    expectGestures (1, 1, "destroyed while dragging");
}

TEST (DeEssXYPad, WorksWithoutItsParameters)
{
    // A parameter tree without the de-ess parameters: the pad maps, draws and
    // drags without touching anything.
    juce::AudioProcessorGraph emptyProcessor;
    // The graph serves only as a processor without these parameters. getParameter returns null for
    // an unknown ID, so the pad has to cope with null in each mouse method and while drawing.
    juce::AudioProcessorValueTreeState state (emptyProcessor, nullptr, "empty", {});
    DeEssXYPad pad (state);
    pad.setSize (120, 80);
    pad.mouseDown (mouseAt (pad, { 30.0f, 30.0f }));
    pad.mouseDrag (mouseAt (pad, { 60.0f, 40.0f }));
    pad.mouseUp (mouseAt (pad, { 60.0f, 40.0f }));
    EXPECT_FALSE (pad.isDragging());

    juce::Image image (juce::Image::ARGB, 120, 80, true);
    juce::Graphics g (image);
    pad.paintEntireComponent (g, false);
}

TEST (DeEssXYPad, ClosingTheEditorMidDragEndsBothGestures)
{
    TamsioProcessor processor;
    GestureCounter freqGestures (*processor.valueTreeState.getParameter ("deessFreq"));
    GestureCounter amountGestures (*processor.valueTreeState.getParameter ("deessAmount"));

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setSize (1140, 652);

    // Searches the children depth first and returns the first pad, or null. It is a std::function
    // captured by reference so that the lambda can call itself.
    std::function<DeEssXYPad* (juce::Component&)> findPad = [&findPad] (juce::Component& parent) -> DeEssXYPad*
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* pad = dynamic_cast<DeEssXYPad*> (child))
                return pad;
            if (auto* inside = findPad (*child))
                return inside;
        }
        return nullptr;
    };
    auto* pad = findPad (*editor);
    ASSERT_NE (pad, nullptr);
    // An inactive pad would ignore the press, so the pad is switched on whatever state the editor
    // gave it.
    pad->setActive (true);
    pad->mouseDown (mouseAt (*pad, { 20.0f, 20.0f }));
    ASSERT_EQ (freqGestures.begun, 1);

    // Follows the order of a host closing the window: the processor forgets the editor, then the
    // editor and its pad are destroyed. The processor and counters stay alive to receive the ends.
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    EXPECT_EQ (freqGestures.ended, 1);
    EXPECT_EQ (amountGestures.ended, 1);
}
