/*
 * Follows the editor window from opening to closing: the size it opens at, how it holds that size
 * against a host that sets another, which later sizes are stored, and how it lays itself out in a
 * window of the wrong shape. The EditorFrame fixture owns one processor and one editor at a time,
 * opened at the size kept in the processor or the settings file. For a limited time after opening
 * the editor restores its size, so the tests about stored sizes first hold that time open, wait it
 * out or release it. Whether a size was stored is read from the processor's fields, the settings
 * file and the count of state changes. Further tests cover the logo, the daily update check and
 * snapshots.
 */
#include "editor/TamsioEditor.h"
#include "editor/controls/UiScale.h"
#include "editor/update/LastCheckFile.h"
#include "tests/editor/support/DisplayAvailability.h"
#include "tests/editor/support/EditorSnapshot.h"
#include "tests/editor/support/EditorTestAccess.h"
#include "tests/editor/support/MouseGestures.h"
#include "tests/support/EditorWindowSizes.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/StateChangeCounter.h"
#include "tests/support/TemporaryAppData.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testing_support::MouseGestures;
using testing_support::pumpMessages;
using testing_support::pumpMessagesUntil;
using testing_support::runPendingMessages;

namespace
{
    using Size = juce::Point<int>;

    Size sizeOf (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }

    // Records every size a component takes.
    struct SizeLog : juce::ComponentListener
    {
        std::vector<Size> sizes;

        // A callback for a move alone adds nothing, so the log holds resizes only.
        void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
        {
            if (wasResized)
                sizes.push_back (sizeOf (c));
        }

        int countOf (Size size) const { return (int) std::count (sizes.begin(), sizes.end(), size); }
    };

    // A host window holding the editor, that first shows it at 800 x 500;
    // one that keeps that size sets it back after every change. It notes
    // every size the editor gives itself.
    class HostWindow : public juce::Component
    {
    public:
        HostWindow (juce::Component& editorToHost, bool keepsItsSize)
            : editor (editorToHost), keeps (keepsItsSize)
        {
            setBounds (60, 60, 1700, 1000);
            addAndMakeVisible (editor);
            // Set before the window goes on the desktop, so the editor is first shown at the
            // host's size and not at the one it opened with. It also makes 800 x 500 the first
            // entry in sizesSet.
            editor.setBounds (0, 0, hostSize.x, hostSize.y);
            addToDesktop (0);
            setVisible (true);
        }

        // The editor belongs to the fixture and outlives the host, so it is only detached here.
        ~HostWindow() override { removeChildComponent (&editor); }

        // The size is noted before the host answers, because setSize calls this method again from
        // inside. When the editor sets 1360 x 778, that size is noted, the host sets 800 x 500,
        // and the nested call notes 800 x 500 and stops, as the sizes now match. Noting it
        // afterwards would lose the 1360 x 778 that the tests count.
        void childBoundsChanged (juce::Component* child) override
        {
            if (child == &editor)
                sizesSet.push_back (sizeOf (editor));
            if (keeps && child == &editor && sizeOf (editor) != hostSize)
                editor.setSize (hostSize.x, hostSize.y);
        }

        int timesSetTo (Size size) const { return (int) std::count (sizesSet.begin(), sizesSet.end(), size); }

        static constexpr Size hostSize { 800, 500 };
        std::vector<Size> sizesSet;

    private:
        juce::Component& editor;
        bool keeps;
    };

    class EditorFrame : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Deleted before the processor is made and again in TearDown, so no size from another
            // test reaches this one, nor one from this test the next.
            TamsioProcessor::getUiSettingsFile().deleteFile();
            processor = std::make_unique<TamsioProcessor>();
            processor->prepareToPlay (48000.0, 512);
            processor->addListener (&stateChanges);
        }

        void TearDown() override
        {
            // The editor has to go before the processor that made it. The listener comes off next,
            // while the counter it points to still exists.
            close();
            processor->removeListener (&stateChanges);
            processor->releaseResources();
            TamsioProcessor::getUiSettingsFile().deleteFile();
        }

        // Opens an editor with this width stored in the processor (no
        // settings file, so the editor's fresh read keeps it).
        TamsioEditor& open (int storedWidth = 1140, int storedHeight = 652)
        {
            processor->editorWidth = storedWidth;
            processor->editorHeight = storedHeight;
            // JUCE hands back the active editor while there is one, so a test must call close()
            // before it opens another.
            editor.reset (processor->createEditorIfNeeded());
            return EditorTestAccess::of (*editor);
        }

        // Shows the editor as its own top-level window.
        void showOnDesktop()
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
            pumpMessagesUntil ([this] { return editor->isShowing(); });
            runPendingMessages();
        }

        void close()
        {
            if (editor != nullptr)
            {
                // The processor has to forget the editor before it is deleted; JUCE asserts in the
                // editor's destructor if it is still the active one.
                processor->editorBeingDeleted (editor.get());
                editor.reset();
            }
        }

        // Lets the opening's 1500 ms restore window pass, ticks running, until
        // a tick has ended the restore.
        void waitOutTheRestoreWindow()
        {
            auto& opened = EditorTestAccess::of (*editor);
            ASSERT_TRUE (pumpMessagesUntil ([&] {
                // Both must be false: the time can be up before the next tick has cleared the
                // pending flag.
                return ! EditorTestAccess::restoreWindowOpen (opened) && ! EditorTestAccess::restorePending (opened);
            }));
        }

        // Holds the opening's restore window open, however slowly the test runs.
        void holdTheRestoreWindowOpen()
        {
            constexpr juce::uint32 aMinute = 60000;
            EditorTestAccess::restoreDeadlineMs (EditorTestAccess::of (*editor)) = juce::Time::getMillisecondCounter() + aMinute;
        }

        // Runs the editor's tick a few times: whatever the ticks would do
        // after an event has been done. Window events wait meanwhile, so a
        // real pointer event (every test on the display shares the one
        // pointer) cannot end a drag the test is holding.
        void tickWithoutWindowEvents()
        {
            for (int i = 0; i < 3; ++i)
                EditorTestAccess::tick (EditorTestAccess::of (*editor));
        }

        // Returns once the editor's last resize is older than the time a size
        // must stand before it is stored; window events wait meanwhile.
        void waitPastTheSizeSettle()
        {
            // This must not be shorter than the editor's own waiting time. Otherwise a test that
            // expects nothing to be written could pass only because it looked too early.
            constexpr juce::uint32 sizeSettleMs = 300;
            auto& opened = EditorTestAccess::of (*editor);
            while (juce::Time::getMillisecondCounter() - EditorTestAccess::lastResizeMs (opened) <= sizeSettleMs)
                juce::Thread::sleep (5);
        }

        // Runs what the window has waiting, then, once a size would have been
        // stored, the ticks.
        void settle()
        {
            // The order matters. Waiting events may resize the editor and start the settling time
            // again, so they run first; the ticks come last, when the size is old enough to be
            // stored.
            runPendingMessages();
            waitPastTheSizeSettle();
            tickWithoutWindowEvents();
        }

        // The corner resizer sits in the editor's bottom-right corner.
        Size corner() const { return { editor->getWidth() - 4, editor->getHeight() - 4 }; }

        juce::File settingsFile() const { return TamsioProcessor::getUiSettingsFile(); }

        // Declared before the editor, so it is destroyed after it should an editor still be there.
        std::unique_ptr<TamsioProcessor> processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        testing_support::StateChangeCounter stateChanges;
    };
}

TEST_F (EditorFrame, OpensAtTheStoredWidthAtTheAspectHeightWithinTheLimits)
{
    struct Case { int storedWidth; Size opened; const char* why; };
    const Case cases[] = {
        { 1140, { 1140, 652 }, "the default" },
        { 940, { 940, 538 }, "the smallest" },
        { 1360, { 1360, 778 }, "778 is 1360 / 1.7485 to the nearest pixel" },
        { 1680, { 1680, 960 }, "the aspect height 961 is held to the limit 960" },
        { 900, { 1140, 652 }, "below the smallest opens at the default, not at 940" },
        { 1700, { 1680, 960 }, "above the largest opens at the largest" },
    };

    for (const auto& c : cases)
    {
        // Only the width differs between the rows: the stored height is 652 each time, yet 1360
        // opens at 778. The height therefore comes from the width and not from the store.
        auto& opened = open (c.storedWidth);
        EXPECT_EQ (sizeOf (opened), c.opened) << c.storedWidth << ": " << c.why;
        EXPECT_EQ (EditorTestAccess::wantedSize (opened), c.opened) << c.storedWidth;
        // uiScale is a shared value and not part of one editor, so it tells how the editor that
        // was laid out last was scaled.
        EXPECT_FLOAT_EQ (uiScale, uiScaleForWidth (c.opened.x)) << "laid out at its opening size";
        close();
    }
}

TEST_F (EditorFrame, ReadsTheSettingsFileAfreshWhenItOpens)
{
    // The processor was made in SetUp while no file existed. The file written next disagrees with
    // this width, so 1360 can only come from a read at opening.
    processor->editorWidth = 1140;
    ASSERT_TRUE (settingsFile().replaceWithText ("{\"editorWidth\": 1360, \"editorHeight\": 778, \"showTooltips\": true}"));

    editor.reset (processor->createEditorIfNeeded());
    EXPECT_EQ (sizeOf (*editor), Size (1360, 778));
}

TEST_F (EditorFrame, ResizingKeepsTheAspectRatioAndTheLimits)
{
    auto& opened = open();
    ASSERT_TRUE (opened.isResizable());
    auto* constrainer = opened.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 940);
    EXPECT_EQ (constrainer->getMinimumHeight(), 538);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1680);
    EXPECT_EQ (constrainer->getMaximumHeight(), 960);
    // The ratio is that of the default size, 1140 / 652. The limits only come near it in whole
    // pixels: 940 / 538 is about 1.7472 and 1680 / 960 is 1.75.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.7484662576687116);

    for (const auto& request : editor_window_sizes::hostRequests)
    {
        // setBoundsConstrained passes the request through the constrainer. A plain setSize does
        // not, which is how other tests here force sizes that are off the ratio.
        opened.setBoundsConstrained (opened.getBounds().withSize (request.width, request.height));
        EXPECT_TRUE (editor_window_sizes::keepsTheRules (opened.getWidth(), opened.getHeight()))
            << request.why << ": " << opened.getBounds().toString();
    }
}

TEST_F (EditorFrame, EveryEditorOpensInTheSimpleView)
{
    auto& first = open();
    EXPECT_FALSE (EditorTestAccess::fineTuneMode (first));
    EditorTestAccess::toggleFineTuneMode (first);
    EXPECT_TRUE (EditorTestAccess::fineTuneMode (first));
    close();

    EXPECT_FALSE (EditorTestAccess::fineTuneMode (open())) << "the previous editor's view is not kept";
}

TEST_F (EditorFrame, SizeRestoreCorrectsAHostFourTimesAtMostAndOnceWhenItAccepts)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();
    struct Case { bool hostKeepsItsSize; int corrections; };
    // A host that keeps its size undoes every correction, so the editor sets 1360 x 778 four
    // times, gives up and stays at 800 x 500. One that accepts leaves nothing to correct after the
    // first.
    for (const auto& c : { Case { true, 4 }, Case { false, 1 } })
    {
        auto& opened = open (1360);
        {
            // The inner scope ends the host before close() deletes the editor that it refers to.
            HostWindow host (opened, c.hostKeepsItsSize);
            pumpMessagesUntil ([&] { return ! EditorTestAccess::restorePending (opened); });
            EXPECT_EQ (host.timesSetTo ({ 1360, 778 }), c.corrections)
                << (c.hostKeepsItsSize ? "a host that keeps 800 x 500" : "a host that accepts the correction");
            EXPECT_FALSE (EditorTestAccess::restorePending (opened));
            EXPECT_EQ (sizeOf (opened), c.hostKeepsItsSize ? HostWindow::hostSize : Size (1360, 778));
        }
        close();
    }
    // The count runs over both hosts, so neither the four failed corrections nor the one accepted
    // may notify.
    EXPECT_EQ (stateChanges.stateChanges, 0);
    EXPECT_FALSE (settingsFile().exists()) << "a restore saves nothing";
}

TEST_F (EditorFrame, ADragWithinTheFirstMomentsIsLaidOutButNeitherSavedNorKept)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();
    open();
    // Done before the window is shown, since showing it pumps messages and a slow display could
    // use up the whole restore time.
    holdTheRestoreWindowOpen();
    showOnDesktop();
    MouseGestures mouse (*editor);

    SizeLog log;
    // The sizes are logged during the drag because the restore undoes them afterwards. The final
    // size alone could not tell a drag that was laid out and set back from one that never worked.
    editor->addComponentListener (&log);
    mouse.drag (corner(), { corner() + Size (100, 60), corner() + Size (200, 120) });
    editor->removeComponentListener (&log);
    ASSERT_FALSE (log.sizes.empty()) << "the corner resizer never resized the window";
    EXPECT_NE (log.sizes.front(), Size (1140, 652));

    pumpMessagesUntil ([this] { return sizeOf (*editor) == Size (1140, 652); });
    EXPECT_EQ (sizeOf (*editor), Size (1140, 652)) << "the restore sets the opening size back";
    // Gives the size time to be stored, so that a missing file means it was not saved rather than
    // not saved yet.
    settle();
    EXPECT_EQ (processor->editorWidth, 1140);
    EXPECT_FALSE (settingsFile().exists());
    EXPECT_EQ (stateChanges.stateChanges, 0);
}

TEST_F (EditorFrame, AUserDragIsSavedOnceWhenItEndsAndOnlyWhenTheSizeChanged)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();
    open();
    showOnDesktop();
    // Within the restore time the sizes set below would be put back to the opening size.
    waitOutTheRestoreWindow();
    MouseGestures mouse (*editor);

    // A host's resize, no mouse button held: laid out, not saved.
    editor->setSize (1360, 778);
    settle();
    EXPECT_EQ (sizeOf (*editor), Size (1360, 778));
    EXPECT_FALSE (settingsFile().exists()) << "a host's size is not saved";
    EXPECT_EQ (stateChanges.stateChanges, 0);
    // Returns to the stored size, so that the next drag can start and end there.
    editor->setSize (1140, 652);
    settle();

    // A drag that goes out and comes back to the stored size saves nothing.
    const auto start = corner();
    mouse.drag (start, { start + Size (150, 90), start + Size (60, 30), start });
    settle();
    EXPECT_EQ (sizeOf (*editor), Size (1140, 652));
    EXPECT_FALSE (settingsFile().exists()) << "the drag ended at the stored size";
    EXPECT_EQ (stateChanges.stateChanges, 0);

    // While the button is held nothing is written, however often the size changes.
    mouse.drag (corner(), { corner() + Size (80, 50), corner() + Size (160, 100), corner() + Size (220, 130) }, false);
    // settle() would not do here: it runs waiting window events first, and a real pointer event
    // among them could end the drag that is being held.
    waitPastTheSizeSettle();
    tickWithoutWindowEvents();
    // The constrainer decides the exact size, so it is read rather than worked out, and later
    // checks compare with this value.
    const auto dragged = sizeOf (*editor);
    EXPECT_GT (dragged.x, 1140);
    EXPECT_FALSE (settingsFile().exists()) << "saved during the drag";
    EXPECT_EQ (stateChanges.stateChanges, 0);

    // Letting go stores the last size once, when the host has answered.
    mouse.release (corner());
    pumpMessagesUntil ([&] { return stateChanges.stateChanges > 0; });
    settle();
    EXPECT_EQ (sizeOf (*editor), dragged) << "the drag's size is kept, not restored";
    EXPECT_EQ (Size (processor->editorWidth, processor->editorHeight), dragged);
    EXPECT_EQ (stateChanges.stateChanges, 1);
    EXPECT_EQ (settingsFile().loadFileAsString(),
               "{\"editorWidth\": " + juce::String (dragged.x) + ", \"editorHeight\": " + juce::String (dragged.y)
                   + ", \"showTooltips\": true}");

    // Closing writes nothing.
    ASSERT_TRUE (settingsFile().deleteFile());
    // The file was just deleted, so one that exists afterwards can only have been written by
    // closing.
    close();
    EXPECT_FALSE (settingsFile().exists()) << "closing wrote the settings";
    EXPECT_EQ (stateChanges.stateChanges, 1);
}

namespace
{
    // Where every child of the editor lies, but those that cover the whole
    // window whatever its size (the tip layer, the corner resizer).
    std::vector<juce::Rectangle<int>> childPlaces (juce::Component& editor)
    {
        // Filled in child order, so two equal lists also mean the same number of children in the
        // same order. Children as large as the window are left out because they follow a forced
        // size: at 1900 x 1150 they would differ from those at 1680 x 960 though the layout is the
        // same.
        std::vector<juce::Rectangle<int>> places;
        for (auto* child : editor.getChildren())
            if (child->getBounds() != editor.getLocalBounds()
                && dynamic_cast<juce::ResizableCornerComponent*> (child) == nullptr)
                places.push_back (child->getBounds());
        return places;
    }
}

TEST (EditorLayoutArea, IsTheLargestSizeOnTheRatioWithinTheLimitsThatTheWindowHolds)
{
    // The height is the width divided by 1140 / 652, rounded. For 1400 that is 800.7, so 801,
    // which fits into 900 and 866 alike. In a window 700 high, 1224 gives 700.04 and still fits,
    // while 1225 gives 700.6, rounded to 701. In the same way 1361 gives 778.4 and 1362 gives
    // 778.97, so 1361 is the widest for a height of 778.
    const struct { Size window, layout; const char* why; } cases[] = {
        { { 1140, 652 }, { 1140, 652 }, "a window on the ratio is laid out whole" },
        { { 1680, 960 }, { 1680, 960 }, "the largest size" },
        { { 940, 538 }, { 940, 538 }, "the smallest size" },
        { { 1900, 1150 }, { 1680, 960 }, "a frame dragged beyond the limits" },
        { { 1400, 900 }, { 1400, 801 }, "too tall: the width decides" },
        { { 1400, 866 }, { 1400, 801 }, "a host area below a toolbar" },
        { { 2000, 700 }, { 1224, 700 }, "too flat: the height decides" },
        { { 1365, 778 }, { 1361, 778 }, "a few pixels too wide: the widest width whose aspect height is 778" },
        { { 800, 500 }, { 940, 538 }, "below the limits: the smallest size, cut off" },
    };
    for (const auto& c : cases)
    {
        const auto area = EditorTestAccess::layoutAreaWithin (c.window.x, c.window.y);
        // The area starts at the top-left corner, so whatever is left over lies to the right and
        // below.
        EXPECT_EQ (area.getPosition(), Size()) << c.why;
        EXPECT_EQ (Size (area.getWidth(), area.getHeight()), c.layout) << c.why;
        EXPECT_TRUE (editor_window_sizes::keepsTheRules (area.getWidth(), area.getHeight())) << c.why;
    }
}

// A host may set any size on the window (a frame drag, its own resize): the
// editor is then laid out exactly as a window of its layout size is, and
// the rest shows background.
TEST_F (EditorFrame, AHostForcedSizeLaysTheEditorOutAtItsLayoutSize)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();
    const struct { Size forced, layout; } cases[] = {
        { { 1900, 1150 }, { 1680, 960 } },
        { { 1400, 900 }, { 1400, 801 } },
        { { 2000, 700 }, { 1224, 700 } },
    };
    auto& opened = open();
    showOnDesktop();
    // Otherwise the opening's size restore could put 1140 x 652 back over the sizes forced below.
    EditorTestAccess::releaseSize (opened);
    for (const bool fine : { false, true })
    {
        // Toggles only when the view differs from the one wanted, so each pass starts in the right
        // view whatever the editor was showing.
        if (fine != EditorTestAccess::fineTuneMode (opened))
            EditorTestAccess::toggleFineTuneMode (opened);
        for (const auto& c : cases)
        {
            opened.setSize (c.layout.x, c.layout.y);
            // The expected places come from the same editor at exactly the layout size, so no
            // fixed coordinates are needed and a change to the layout does not break the test.
            const auto expected = childPlaces (opened);
            opened.setSize (c.forced.x, c.forced.y);
            ASSERT_EQ (sizeOf (opened), c.forced) << "the host's size is the window's";
            EXPECT_EQ (childPlaces (opened), expected) << c.forced.toString() << (fine ? " fine-tune" : " simple");
            // The scale follows the layout's width and not the window's: 2000 x 700 is scaled as a
            // width of 1224.
            EXPECT_EQ (uiScale, uiScaleForWidth (c.layout.x));

            // The background fills the rest: no pixel is left undrawn or drawn by a child.
            const auto image = opened.createComponentSnapshot (opened.getLocalBounds(), true, 1.0f);
            // The two samples lie 2 pixels inside the bottom and the right edge. At 1900 x 1150
            // they are (950, 1148) and (1898, 60), both outside the 1680 x 960 layout. At 1400 x
            // 900 only the lower one lies outside, at 2000 x 700 only the right one, so each
            // brightness check has its own condition.
            const auto below = image.getPixelAt (c.forced.x / 2, c.forced.y - 2);
            const auto beside = image.getPixelAt (c.forced.x - 2, 60);
            EXPECT_EQ (below.getAlpha(), 255);
            if (c.forced.y > c.layout.y)
                EXPECT_LT (below.getBrightness(), 0.15f) << "background below the layout";
            if (c.forced.x > c.layout.x)
                EXPECT_LT (beside.getBrightness(), 0.15f) << "background beside the header";
            if (! fine && c.forced == Size (1900, 1150))
            {
                const auto file = testing_support::snapshotFolder().getChildFile ("frame-host-forced-1900x1150.png");
                // FileOutputStream opens an existing file at its end, so without this the new
                // picture would be added after the old one.
                file.deleteFile();
                juce::FileOutputStream stream (file);
                EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
            }
        }
    }
    EXPECT_EQ (stateChanges.stateChanges, 0) << "a host's size is not saved";
    EXPECT_FALSE (settingsFile().exists());
}

// What is stored is the size the editor has once the host answered: a host
// that refuses the chosen size stores nothing new, one that answers with
// another size stores the size the editor then lays itself out at.
TEST_F (EditorFrame, AChosenSizeIsStoredAsTheHostAnsweredIt)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();
    struct AnsweringHost : juce::Component
    {
        AnsweringHost (juce::Component& editorToHost, Size answerToGive) : editor (editorToHost), answer (answerToGive)
        {
            setBounds (40, 40, 1900, 1150);
            addAndMakeVisible (editor);
            addToDesktop (0);
            setVisible (true);
        }
        ~AnsweringHost() override { removeChildComponent (&editor); }

        // Answers a resize later, as a host's own window system does.
        void childBoundsChanged (juce::Component* child) override
        {
            // The answer is posted, so the editor's own resize finishes before the host's arrives.
            // By then the editor may be gone, hence the safe pointer, and the size is captured by
            // value so the message does not need the host. Once the editor has the answered size
            // nothing more is posted, which ends the exchange.
            if (child == &editor && sizeOf (editor) != answer)
                juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (&editor), a = answer]
                                                 { if (safe != nullptr) safe->setSize (a.x, a.y); });
        }

        juce::Component& editor;
        Size answer;
    };

    // A refused 940 x 538 ends at 1140 x 652, which is already stored, so nothing is written. In
    // the second row the window stays at 1400 x 900, but the 1400 x 801 it is laid out at is
    // stored.
    const struct { Size chosen, answer; Size stored; bool saved; const char* why; } cases[] = {
        { { 940, 538 }, { 1140, 652 }, { 1140, 652 }, false, "a refused size: the host keeps the opening size" },
        { { 1360, 778 }, { 1400, 900 }, { 1400, 801 }, true, "the host's own size, as laid out" },
        { { 1360, 778 }, { 1360, 778 }, { 1360, 778 }, true, "an accepted size" },
    };
    for (const auto& c : cases)
    {
        TamsioProcessor::getUiSettingsFile().deleteFile();
        // The fixture's counter runs on through all rows, so each row compares the difference.
        const int changesBefore = stateChanges.stateChanges;
        auto& opened = open();
        {
            AnsweringHost host (opened, c.answer);
            EditorTestAccess::releaseSize (opened);
            opened.setSize (c.answer.x, c.answer.y);  // the host's own size, before the choice
            pumpMessages (50);

            EditorTestAccess::windowSizeChosen (opened, c.chosen.x, c.chosen.y);
            // Where nothing may be stored there is no event to wait for, so that row waits the
            // full 1500 ms. The 15000 ms are only an upper limit, as the wait ends at the first
            // change.
            pumpMessagesUntil ([&] { return stateChanges.stateChanges > changesBefore; }, c.saved ? 15000 : 1500);
            pumpMessages (100);
            EXPECT_EQ (sizeOf (opened), c.answer) << c.why;
            EXPECT_EQ (Size (processor->editorWidth, processor->editorHeight), c.stored) << c.why;
            EXPECT_EQ (settingsFile().exists(), c.saved) << c.why;
            EXPECT_EQ (stateChanges.stateChanges - changesBefore, c.saved ? 1 : 0) << c.why;
        }
        close();
    }
}

TEST_F (EditorFrame, TheLogoShowsAHandAndOpensTheAboutPanel)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();
    auto& opened = open();
    showOnDesktop();
    MouseGestures mouse (*editor);

    struct Case { Size position; bool onLogo; const char* why; };
    // Together the rows fix the area at 200 x 40 pixels from (12, 8). Right and bottom edges lie
    // outside a juce::Rectangle, so x = 211 is the last column inside and 12 + 200 = 212 the first
    // one outside.
    const Case cases[] = {
        { { 12, 8 }, true, "the logo area's top-left corner is inside" },
        { { 211, 47 }, true, "its last pixel" },
        { { 212, 8 }, false, "the right edge is outside" },
        { { 12, 48 }, false, "the bottom edge is outside" },
        { { 500, 30 }, false, "elsewhere in the header" },
    };

    for (const auto& c : cases)
    {
        // A row that hits the logo leaves the about panel over the whole window, where it would be
        // in the way of the next row's pointer.
        EditorTestAccess::closeAllOverlays (opened);
        mouse.moveTo (c.position);
        const bool hand = opened.getMouseCursor() == juce::MouseCursor::PointingHandCursor;
        EXPECT_EQ (hand, c.onLogo) << c.position.toString() << ": " << c.why;

        mouse.click (c.position);
        auto* about = EditorTestAccess::aboutOverlay (opened);
        ASSERT_NE (about, nullptr);
        EXPECT_EQ (about->isVisible(), c.onLogo) << c.position.toString() << ": " << c.why;
        if (c.onLogo)
            EXPECT_EQ (about->getBounds(), opened.getLocalBounds());
    }
}

TEST (LastCheckFile, AnAutomaticCheckStartsUnlessADayHasNotPassedSinceTheLast)
{
    // A fixed time instead of the clock makes the row of exactly 24 hours exact to the
    // millisecond.
    const juce::int64 now = 1800000000000;
    constexpr juce::int64 hour = 3600000;
    const auto file = juce::File::createTempFile ("last_update_check.txt");

    struct Case { const char* text; bool written; bool recent; const char* why; };
    const auto text = [] (juce::int64 ms) { return juce::String (ms); };
    // These strings need names that live as long as the table, because its rows keep raw pointers
    // into their text.
    const juce::String hours23 = text (now - 23 * hour), hours25 = text (now - 25 * hour),
                       exactlyADay = text (now - 24 * hour), future = text (now + hour),
                       padded = "  " + text (now - hour) + "\r\n";
    // A record is recent when its time is not after now and at most 24 hours old: 1800000000000 -
    // 86400000 = 1799913600000 still counts. Text read as 0 gives an age of far more than a day,
    // so it leads to a check just as a missing file does.
    const Case cases[] = {
        { hours23.toRawUTF8(), true, true, "23 hours ago: no check" },
        { exactlyADay.toRawUTF8(), true, true, "exactly a day ago still counts as recent" },
        { hours25.toRawUTF8(), true, false, "25 hours ago: a check" },
        { "", false, false, "no file" },
        { "", true, false, "an empty file" },
        { "yesterday", true, false, "text that is not a number reads as 0" },
        { future.toRawUTF8(), true, false, "a time after now is a clock once set wrong: a check" },
        { padded.toRawUTF8(), true, true, "the text is trimmed" },
    };

    for (const auto& c : cases)
    {
        // Deleted for every row, so that the row without a file does not find the one written
        // before it.
        file.deleteFile();
        if (c.written)
            ASSERT_TRUE (file.replaceWithText (c.text));
        EXPECT_EQ (LastCheckFile::recordsRecentCheck (file, now), c.recent) << c.why;
    }

    EXPECT_FALSE (LastCheckFile::recordsRecentCheck (juce::File(), now)) << "an empty path";
    file.deleteFile();
}

TEST_F (EditorFrame, WritesSnapshotsAtTheSmallestDefaultAndLargestSize)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();
    for (const auto size : { Size (940, 538), Size (1140, 652), Size (1680, 960) })
    {
        open (size.x);
        showOnDesktop();
        // The file name carries the size, so a window of another size stops the test before its
        // picture is saved under the wrong name.
        ASSERT_EQ (sizeOf (*editor), size);
        const auto name = "frame-open-" + juce::String (size.x) + "x" + juce::String (size.y);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        const auto file = testing_support::snapshotFolder().getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
        close();
    }
}

TEST_F (EditorFrame, TheGearShowsAnUpdateFoundEarlierInThisProcessAtOnce)
{
    // A check within the day: opening starts none that could change the flag.
    UpdateChecker::getLastCheckFile().replaceWithText (juce::String (juce::Time::currentTimeMillis()));

    // Trying true and then false shows that every opening reads the flag, and that the badge does
    // not stay from the editor before.
    for (const bool found : { true, false })
    {
        processor->updateChecker.updateAvailable = found;
        // No messages are pumped after opening, so the badge must already be set when open()
        // returns.
        EXPECT_EQ (EditorTestAccess::settingsButton (open()).badge, found);
        close();
    }
    // A record left behind would keep editors opened by later tests from starting a check.
    UpdateChecker::getLastCheckFile().deleteFile();
}

TEST_F (EditorFrame, OpeningChecksForUpdatesOnlyWithoutACheckInTheLastDay)
{
    // A proxy named in the environment could take the requests away from the local server. Both
    // spellings are set because programs differ in which one they read.
    testing_support::setEnvironmentVariable ("no_proxy", "*");
    testing_support::setEnvironmentVariable ("NO_PROXY", "*");
    testing_support::LocalHttpServer server;  // answers 404: every check fails and records nothing
    processor->updateChecker.useLocalServerForTesting (server.origin());

    constexpr juce::int64 hour = 3600000;
    struct Case { bool recorded; juce::int64 ageMs; bool checks; const char* why; };
    // The ages stay an hour away from the 24-hour limit, since this test uses the real clock and
    // time passes between writing the record and opening the editor. An age of -1 hour gives a
    // record one hour ahead of now.
    const Case cases[] = {
        { true, 23 * hour, false, "23 hours ago" },
        { true, 25 * hour, true, "25 hours ago" },
        { false, 0, true, "no record" },
        { true, -hour, true, "a time after now" },
    };

    const auto record = UpdateChecker::getLastCheckFile();
    for (const auto& c : cases)
    {
        record.deleteFile();
        if (c.recorded)
            ASSERT_TRUE (record.replaceWithText (juce::String (juce::Time::currentTimeMillis() - c.ageMs)));

        const int requestsBefore = server.requestCount();
        open();
        // If opening started no check the flag is already false and the wait ends at once.
        // Otherwise it ends when the request is over, so the count read below is final.
        pumpMessagesUntil ([this] { return ! processor->updateChecker.checking.load(); });
        close();

        EXPECT_EQ (server.requestCount() - requestsBefore, c.checks ? 1 : 0) << c.why;
    }
    record.deleteFile();
}
