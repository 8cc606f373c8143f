/*
 * Renders nine views at sizes from 1 x 1 to 40 x 3 and checks the image width and the pad's
 * position mapping. The views are built and fed once, then reused at each size.
 */
#include "editor/views/BeforeAfterWaveform.h"
#include "editor/views/ClickSparkView.h"
#include "editor/views/DeEssXYPad.h"
#include "editor/views/EqCurveView.h"
#include "editor/views/GrBarMeter.h"
#include "editor/views/LufsTargetMeter.h"
#include "editor/views/NoiseProfileView.h"
#include "editor/views/SmoothOutputMeter.h"
#include "editor/views/SpecChecklistView.h"
#include "tests/editor/support/ViewRendering.h"

#include <gtest/gtest.h>

#include <cmath>

// A view squeezed below its insets draws its frame and what fits, and a
// mouse press maps without dividing by zero.
TEST (ViewsAtTinySizes, DrawWithoutFaultBelowTheirInsets)
{
    TamsioProcessor processor;
    BeforeAfterWaveform waveform (processor);
    EqCurveView eqCurve (processor);
    DeEssXYPad pad (processor.valueTreeState);
    GrBarMeter bar (16.0f);
    LufsTargetMeter lufs;
    SmoothOutputMeter output;
    SpecChecklistView checklist;
    NoiseProfileView profile;
    ClickSparkView sparks;

    // Readings are set first so that the drawing code has bars, peaks, rows and sparks to fit into
    // the tiny area.
    bar.setValue (20.0f);
    lufs.setValue (-6.0f);
    output.setDisplayDb (0.0f);
    output.setHeldPeakDb (0.5f);
    checklist.updateChecks (1, -16.0f, -16.0f, -2.0f, -1.0f, -60.0f, true, true);
    profile.setLearning (true);
    sparks.pushEvent (true, true);
    pad.setGrDb (20.0f);

    for (const auto size : { juce::Point<int> { 1, 1 }, { 4, 4 }, { 12, 8 }, { 15, 9 }, { 40, 3 } })
    {
        // The element type is spelled out because the pointers have different types, from which no
        // common one would be deduced.
        for (juce::Component* view : std::initializer_list<juce::Component*> {
                 &waveform, &eqCurve, &pad, &bar, &lufs, &output, &checklist, &profile, &sparks })
        {
            const auto image = testing_support::renderView (*view, size.x, size.y);
            EXPECT_EQ (image.getWidth(), size.x);
        }

        // At 1 x 1 the point 3, 3 lies outside the pad, yet its values must stay finite; isfinite
        // rejects both infinity and NaN.
        const auto values = DeEssXYPad::positionToValues ({ 3.0f, 3.0f }, size.x, size.y);
        EXPECT_TRUE (std::isfinite (values.x) && std::isfinite (values.y)) << size.x << " x " << size.y;
    }
}
