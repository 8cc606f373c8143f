/*
 * Feeds numbered peak records into a processor's ring and checks what the view keeps and draws
 * from them. Records go in through pushRecord, pullFromProcessor moves them into the view's
 * columns, and columnRecord reads a column back. The newest record stands in column 219 with older
 * ones to its left, so the column arithmetic counts backwards from there. Only the last two tests
 * look at drawing.
 */
#include "editor/views/BeforeAfterWaveform.h"
#include "tests/editor/support/DisplayAvailability.h"
#include "tests/editor/support/ViewReadings.h"
#include "tests/editor/support/ViewRendering.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // A fatal assertion leaves only this helper, so a full ring is reported but the calling test
    // goes on.
    void pushRecord (TamsioProcessor& processor, float inputPeak, float outputPeak = 0.0f)
    {
        ASSERT_TRUE (testing_support::pushWaveformRecord (processor, inputPeak, outputPeak)) << "ring full";
    }
}

TEST (BeforeAfterWaveform, EnvelopeHeightFollowsTheDbCurve)
{
    struct Case
    {
        float amplitude, expected;
        const char* why;
    };
    // The expected heights fit ((dB + 54) / 54) to the power 1.85, held between 0 and 1. Amplitude
    // 0.1 is -20 dB: 34 / 54 = 0.6296, which to the power 1.85 gives 0.4249.
    const Case cases[] = {
        { 1.0f, 1.0f, "0 dBFS is the full amplitude" },
        { 2.0f, 1.0f, "above 0 dBFS stays full" },
        { 0.5f, 0.8036f, "-6 dBFS" },
        { 0.1f, 0.4249f, "-20 dBFS" },
        { 0.01f, 0.0823f, "-40 dBFS" },
        { std::pow (10.0f, -54.0f / 20.0f), 0.0f, "-54 dBFS draws nothing" },
        { 0.00001f, 0.0f, "silence" },
        { 0.0f, 0.0f, "zero" },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (BeforeAfterWaveform::envelopeHeight (c.amplitude), c.expected, 1e-4) << c.why;
}

TEST (BeforeAfterWaveform, TakesAtMost64RecordsATickInOrder)
{
    TamsioProcessor processor;
    BeforeAfterWaveform view (processor);
    for (int i = 1; i <= 100; ++i)
        pushRecord (processor, static_cast<float> (i) / 1000.0f);

    EXPECT_EQ (view.pullFromProcessor(), 64);
    EXPECT_FLOAT_EQ (view.columnRecord (219).inputPeak, 0.064f) << "the newest record is at the right";
    // Record 1 is 63 places older than record 64, so it stands in column 156.
    EXPECT_FLOAT_EQ (view.columnRecord (219 - 63).inputPeak, 0.001f);
    EXPECT_EQ (view.columnRecord (219 - 64).inputPeak, 0.0f) << "older columns are still empty";

    EXPECT_EQ (view.pullFromProcessor(), 36);
    EXPECT_FLOAT_EQ (view.columnRecord (219).inputPeak, 0.1f);
    // Record 100 now holds column 219, which moves record 1 to 219 - 99 = 120.
    EXPECT_FLOAT_EQ (view.columnRecord (120).inputPeak, 0.001f);
}

TEST (BeforeAfterWaveform, KeepsTheLast220RecordsWithTheOldestAtTheLeft)
{
    TamsioProcessor processor;
    BeforeAfterWaveform view (processor);
    for (int i = 1; i <= 300; ++i)
    {
        pushRecord (processor, static_cast<float> (i));
        // A pull every 50 records stays under the limit of 64, so none is left waiting, and the
        // last pull falls on record 300.
        if (i % 50 == 0)
            view.pullFromProcessor();
    }

    // Of 300 records the last 220 remain, 81 to 300, so column 0 holds 81 and column 219 holds
    // 300.
    for (int column = 0; column < BeforeAfterWaveform::numColumns; ++column)
        ASSERT_FLOAT_EQ (view.columnRecord (column).inputPeak, static_cast<float> (81 + column)) << column;
}

TEST (BeforeAfterWaveform, HistoryStaysWhileNoRecordsArrive)
{
    TamsioProcessor processor;
    BeforeAfterWaveform view (processor);
    for (int i = 0; i < 30; ++i)
        pushRecord (processor, 0.5f, 0.25f);
    ASSERT_EQ (view.pullFromProcessor(), 30);

    for (int tick = 0; tick < 10; ++tick)
        EXPECT_EQ (view.pullFromProcessor(), 0) << "nothing new, nothing to repaint";
    EXPECT_FLOAT_EQ (view.columnRecord (219).inputPeak, 0.5f);
    EXPECT_FLOAT_EQ (view.columnRecord (190).outputPeak, 0.25f);
}

TEST (BeforeAfterWaveform, RecordsFromBeforeAResetAreDiscarded)
{
    TamsioProcessor processor;
    BeforeAfterWaveform view (processor);
    for (int i = 0; i < 10; ++i)
        pushRecord (processor, 0.9f);
    // The next pull acts on this flag: it drops the ten waiting records, clears the flag and
    // reports 0.
    processor.waveformFlushRequested = true;

    EXPECT_EQ (view.pullFromProcessor(), 0);
    EXPECT_FALSE (processor.waveformFlushRequested.load());
    EXPECT_EQ (view.columnRecord (219).inputPeak, 0.0f);

    pushRecord (processor, 0.3f);
    EXPECT_EQ (view.pullFromProcessor(), 1);
    EXPECT_FLOAT_EQ (view.columnRecord (219).inputPeak, 0.3f);
    // This column would read 0.9 if one of the ten old records had survived.
    EXPECT_EQ (view.columnRecord (218).inputPeak, 0.0f);
}

TEST (BeforeAfterWaveform, TheOutputEnvelopeShowsOnlyWhileActive)
{
    // Both pictures of a pair get the same input peaks, so a difference can come only from the
    // output envelope.
    auto render = [] (bool active, float outputPeak)
    {
        TamsioProcessor processor;
        BeforeAfterWaveform view (processor);
        for (int i = 0; i < BeforeAfterWaveform::numColumns; ++i)
            pushRecord (processor, 0.5f, outputPeak);
        // One pull is not enough for 220 records: 64 + 64 + 64 + 28 takes four, and the fifth
        // returns 0 and ends the loop.
        while (view.pullFromProcessor() > 0) {}
        view.setActive (active);
        return testing_support::renderView (view, 600, 94);
    };

    EXPECT_TRUE (testing_support::samePixels (render (false, 0.1f), render (false, 0.9f)))
        << "bypassed, the output record is not drawn";
    EXPECT_FALSE (testing_support::samePixels (render (true, 0.1f), render (true, 0.9f)));
}

TEST (BeforeAfterWaveform, RepaintsOnlyWhenRecordsArrive)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();

    // Counts the view's own repaint requests: the window system also has a
    // window painted again whenever another test's window stops covering it.
    struct RepaintRequests : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        // Returning true lets JUCE pass the repaint on to the window; false would stop it here and
        // no paint would follow.
        bool invalidateAll() override { return ++requests, true; }
        bool invalidate (const juce::Rectangle<int>&) override { return ++requests, true; }
        void releaseResources() override {}
        int requests = 0;
    };

    struct CountingWaveform : BeforeAfterWaveform
    {
        using BeforeAfterWaveform::BeforeAfterWaveform;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            BeforeAfterWaveform::paint (g);
        }
        int paints = 0;
    };

    TamsioProcessor processor;
    CountingWaveform view (processor);
    // A window on the desktop paints through its peer, never its cached image.
    auto* requests = new RepaintRequests;
    // The component takes ownership, so the pointer is valid while the view lives and must not be
    // deleted here.
    view.setCachedComponentImage (requests);
    view.setSize (600, 94);
    view.addToDesktop (0);
    view.setVisible (true);
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return view.paints > 0; })) << "the window never painted";

    // Sizing and showing the view have already made requests, so the count is compared with this
    // baseline and not with zero.
    const int requestsBefore = requests->requests;
    for (int tick = 0; tick < 5; ++tick)
        EXPECT_EQ (view.pullFromProcessor(), 0);
    EXPECT_EQ (requests->requests, requestsBefore) << "ticks without records repaint nothing";

    const int paintsBefore = view.paints;
    pushRecord (processor, 0.5f, 0.4f);
    EXPECT_EQ (view.pullFromProcessor(), 1);
    EXPECT_EQ (requests->requests, requestsBefore + 1) << "a record asks for one repaint";
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return view.paints > paintsBefore; }))
        << "the requested repaint reached the window";
    view.removeFromDesktop();
}
