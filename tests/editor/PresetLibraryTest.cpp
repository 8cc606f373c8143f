/*
 * Drives the preset popover with hand-made mouse events and checks its rows, its layout and what
 * it reports. A fixture holds a real processor, an emptied presets folder and callbacks that
 * record each chosen name and each close. A test first writes its user preset files, then calls
 * showAt, which reads them into rows, and only then asks for row positions and presses there. User
 * rows lie below the visible part of the list, so tests that press them scroll first. Deleting
 * works on real files, which is why the trash is touched only under the test run's home folder.
 */
#include "editor/controls/Palette.h"
#include "editor/controls/UiScale.h"
#include "editor/panels/PresetPopoverOverlay.h"
#include "tests/editor/support/ActionTestDoubles.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using testing_support::mouseEventAt;

    // The library on its own, over an editor-sized area, with its callbacks recorded.
    class PresetLibrary : public ::testing::Test
    {
    protected:
        PresetLibrary()
        {
            // Cleared at the start as well as at the end, since presets left by an interrupted run
            // would add rows.
            testing_support::clearPresetsFolder();
            library.setBounds (0, 0, 1140, 652);
        }

        ~PresetLibrary() override
        {
            // uiScale is shared between tests and the card tests change it; a value left behind
            // would alter the layout in the tests that follow.
            uiScale = 1.0f;
            testing_support::clearPresetsFolder();
            // This deletes the whole Trash folder, so it may run only when the home folder is the
            // throw-away one.
            if (isTestHome())
                trashFolder().getParentDirectory().deleteRecursively();
        }

        static void writeUserPreset (const juce::String& name)
        {
            // The content is no valid preset state. That is enough for the file to be listed,
            // pressed and deleted.
            TamsioProcessor::getPresetsFolder().getChildFile (name + ".tspreset").replaceWithText ("not a state");
        }

        // The test run moves the home folder into a throw-away folder.
        static bool isTestHome()
        {
            return juce::File ("~").getFileName().endsWith ("tamsio-home");
        }

        // The trash the framework uses under the home folder.
        static juce::File trashFolder()
        {
            return juce::File ("~/.local/share/Trash/files");
        }

        // Headers are skipped, so a preset with the same text as a header is still found by its
        // own row. Returns -1 if no preset has the name.
        int rowIndexOf (const juce::String& name) const
        {
            const auto& rows = library.getRows();
            for (size_t i = 0; i < rows.size(); ++i)
                if (! rows[i].isHeader && rows[i].name == name)
                    return static_cast<int> (i);
            return -1;
        }

        // A point in the middle of a row's text, away from its delete box.
        juce::Point<int> pointOnRow (int index) const
        {
            // Only the vertical centre of the delete box is used, for factory rows too. The bounds
            // follow the scroll position, so a point has to be taken after scrolling, not before.
            const auto box = library.deleteBoxBounds (index);
            return { library.getListArea().getX() + 40, box.getCentreY() };
        }

        // Calls the handler directly. The library acts on the press itself, so no release is sent.
        void press (juce::Point<int> point) { library.mouseDown (mouseEventAt (library, point)); }

        // The user presets lie below the factory rows, out of view until scrolled to.
        void scrollToTheEnd()
        {
            // 100 units of 140 px go far beyond the content, and the library stops at the last
            // row.
            library.mouseWheelMove (mouseEventAt (library, library.getListArea().getCentre()), { 0.0f, -100.0f, false, false, false });
        }

        TamsioProcessor processor;
        std::vector<juce::String> chosen;
        int closes = 0;
        // Must stay declared after processor, chosen and closes: members are built in this order,
        // and the library and its callbacks refer to them. The three callbacks report a chosen
        // name, a request to save and a close.
        PresetPopoverOverlay library { processor,
                                       [this] (const juce::String& name) { chosen.push_back (name); },
                                       [] {},
                                       [this] { ++closes; } };
        const juce::Rectangle<int> anchor { 420, 8, 300, 40 };
    };

    TEST_F (PresetLibrary, ListsTheFourFactoryGroupsAndNoUserHeaderWithoutUserPresets)
    {
        library.showAt (anchor);

        std::vector<juce::String> headers;
        std::vector<int> factoryOrder;
        for (const auto& row : library.getRows())
            if (row.isHeader)
                headers.push_back (row.name);
            else
                factoryOrder.push_back (row.factoryIndex);

        EXPECT_EQ (headers, (std::vector<juce::String> { "DEFAULT", "BROADCAST TARGETS", "TONE & POLISH", "PROBLEM SOLVERS" }));
        // Rows follow the groups and not the factory numbers, so 9 comes before 7 and 8.
        EXPECT_EQ (factoryOrder, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 9, 7, 8 }));
        EXPECT_EQ (library.getRows().back().name, "Harsh S-Sound Fix");
    }

    TEST_F (PresetLibrary, UserPresetsFollowUnderTheirOwnHeaderInSortedOrder)
    {
        // Written in the reverse of the sorted order, so that the order of writing cannot pass for
        // sorting.
        writeUserPreset ("beta");
        writeUserPreset ("Alpha");
        library.showAt (anchor);

        const auto& rows = library.getRows();
        // 4 headers + 10 factory presets + 1 user header + 2 user presets = 17. A wrong size has
        // to end the test here, as the lines below index up to 16.
        ASSERT_EQ (rows.size(), 17u);
        EXPECT_TRUE (rows[14].isHeader);
        EXPECT_EQ (rows[14].name, "USER PRESETS");
        EXPECT_EQ (rows[15].name, "Alpha");
        EXPECT_EQ (rows[16].name, "beta");
        EXPECT_FALSE (rows[16].isFactory);
        EXPECT_EQ (rows[16].colour, Palette::lavender);
    }

    TEST_F (PresetLibrary, AFactoryRowLoadsReportsAndCloses)
    {
        library.showAt (anchor);
        // The row starts 24 + 38 + 24 + 3 x 38 = 200 px into the list, so the press reaches it
        // without scrolling.
        press (pointOnRow (rowIndexOf ("Radio Promo")));

        EXPECT_EQ (processor.currentPresetName, "Radio Promo");
        EXPECT_EQ (chosen, (std::vector<juce::String> { "Radio Promo" }));
        EXPECT_EQ (closes, 1);
    }

    TEST_F (PresetLibrary, HeadersBandsAndTheOutsideLoadNothing)
    {
        library.showAt (anchor);
        const auto card = library.getCardArea();
        const auto list = library.getListArea();

        // The header row is 24 px high, so 5 px below the top of the list falls inside it.
        press ({ list.getX() + 40, list.getY() + 5 });          // the "DEFAULT" header
        press ({ card.getX() + 40, card.getY() + 10 });         // the title band
        press ({ card.getRight() - 2, card.getBottom() - 2 });  // the footer band's corner
        EXPECT_EQ (closes, 0);
        EXPECT_TRUE (chosen.empty());

        // Only this press closes the library, and it does so without reporting a choice.
        press ({ card.getX() - 5, card.getY() + 50 });          // outside the card
        EXPECT_EQ (closes, 1);
        EXPECT_TRUE (chosen.empty());
        EXPECT_EQ (processor.currentPresetName, "INIT - Default");
    }

   #ifndef _WIN32 // the freedesktop trash under the home folder; Windows has its recycle bin
    TEST_F (PresetLibrary, DeletingTheCurrentPresetMovesItToTheTrashAndMakesInitCurrent)
    {
        // Ends the test before anything is deleted if the home folder is not the throw-away one.
        ASSERT_TRUE (isTestHome()) << "never the user's own trash";
        // The trash folder has to exist before the delete, or there is no place to find the file
        // in afterwards.
        ASSERT_TRUE (trashFolder().createDirectory());
        writeUserPreset ("Mine");
        writeUserPreset ("Other");
        // The deleted preset has to be the current one for INIT to take over and be reported.
        processor.currentPresetName = "Mine";
        library.showAt (anchor);
        scrollToTheEnd();
        // Shows that the list really moved; otherwise the return to 0 checked below would prove
        // nothing.
        ASSERT_GT (library.getScrollOffset(), 0.0f);

        const int row = rowIndexOf ("Mine");
        press (library.deleteBoxBounds (row).getCentre());

        EXPECT_EQ (processor.currentPresetName, "INIT - Default");
        EXPECT_EQ (chosen, (std::vector<juce::String> { "INIT - Default" }));
        EXPECT_EQ (closes, 0) << "the library stays open";
        EXPECT_EQ (rowIndexOf ("Mine"), -1) << "the row goes at once";
        EXPECT_NE (rowIndexOf ("Other"), -1);
        EXPECT_EQ (library.getScrollOffset(), 0.0f);
        EXPECT_FALSE (TamsioProcessor::getPresetsFolder().getChildFile ("Mine.tspreset").exists());
        EXPECT_TRUE (trashFolder().getChildFile ("Mine.tspreset").existsAsFile()) << "a slip of the mouse loses nothing";
    }
   #endif

    TEST_F (PresetLibrary, WithoutATrashTheDeleteRemovesTheFile)
    {
        // The trash folder is not created here, yet both the file and the row must go. INIT is
        // current from the start, and deleting another preset leaves it so.
        writeUserPreset ("Gone");
        library.showAt (anchor);
        scrollToTheEnd();
        press (library.deleteBoxBounds (rowIndexOf ("Gone")).getCentre());

        EXPECT_FALSE (TamsioProcessor::getPresetsFolder().getChildFile ("Gone.tspreset").exists());
        EXPECT_EQ (rowIndexOf ("Gone"), -1);
        EXPECT_EQ (processor.currentPresetName, "INIT - Default");
    }

    TEST_F (PresetLibrary, APressOnAUserRowOutsideItsDeleteBoxLoadsIt)
    {
        writeUserPreset ("Foreign");
        library.showAt (anchor);
        scrollToTheEnd();
        press (pointOnRow (rowIndexOf ("Foreign")));

        // A file without a valid state changes nothing; the popover still reports and closes.
        EXPECT_TRUE (TamsioProcessor::getPresetsFolder().getChildFile ("Foreign.tspreset").existsAsFile());
        EXPECT_EQ (chosen.size(), 1u);
        EXPECT_EQ (closes, 1);
    }

    TEST_F (PresetLibrary, TheWheelScrolls140PixelsPerUnitWithinTheList)
    {
        // In an area 300 px high the card is 236 px high, against 476 px of rows, which leaves
        // more than one wheel unit to scroll.
        library.setBounds (0, 0, 940, 300);
        library.showAt (anchor);
        const auto at = mouseEventAt (library, library.getListArea().getCentre());
        const float lowest = static_cast<float> (library.contentHeight() - library.getListArea().getHeight());
        ASSERT_GT (lowest, 140.0f);

        library.mouseWheelMove (at, { 0.0f, -1.0f, false, false, false });
        EXPECT_FLOAT_EQ (library.getScrollOffset(), 140.0f);
        // A positive delta scrolls up: 140 - 2 x 140 = -140, which is clamped to 0.
        library.mouseWheelMove (at, { 0.0f, 2.0f, false, false, false });
        EXPECT_FLOAT_EQ (library.getScrollOffset(), 0.0f) << "never above the top";
        library.mouseWheelMove (at, { 0.0f, -100.0f, false, false, false });
        EXPECT_FLOAT_EQ (library.getScrollOffset(), lowest) << "never below the last row";
    }

    // One row of the layout table: scale, area size and anchor go in, and the card bounds and the
    // two row heights are expected to come out.
    struct CardCase
    {
        float scale;
        int width, height;
        juce::Rectangle<int> anchor;
        juce::Rectangle<int> expectedCard;
        int headerRow, presetRow;
        const char* why;
    };

    class LibraryCard : public PresetLibrary, public ::testing::WithParamInterface<CardCase> {};

    TEST_P (LibraryCard, FollowsTheCardSizeRule)
    {
        const auto& card = GetParam();
        // Has to be set before showAt, which lays out the card from it. The fixture's destructor
        // puts it back to 1.
        uiScale = card.scale;
        library.setBounds (0, 0, card.width, card.height);
        library.showAt (card.anchor);

        EXPECT_EQ (library.getCardArea(), card.expectedCard) << card.why;
        const auto& rows = library.getRows();
        // With 4 headers and 10 presets this is 4 x 24 + 10 x 38 = 476 at scale 1 and 4 x 35 + 10
        // x 55 = 690 at the largest scale.
        EXPECT_EQ (library.contentHeight(), 4 * card.headerRow + 10 * card.presetRow) << card.why;
        // The list starts below a 4 px edge and the title band: 4 + 32 = 36 px at scale 1, and 4 +
        // 46 = 50 px at 1.45, where 46.4 is rounded.
        EXPECT_EQ (library.getListArea().getY(), card.expectedCard.getY() + 4 + juce::roundToInt (32.0f * juce::jlimit (1.0f, 1.45f, card.scale)));
        EXPECT_EQ (rows.size(), 14u);
    }

    // The card starts 6 px under the anchor: 8 + 40 + 6 = 54. Its left edge is the anchor's centre
    // less half its width, 570 - 170 = 400, kept 12 px from both sides. Short of space, its height
    // is 300 - 54 - 10 = 236, but at least 180. A scale of 1.85 counts as 1.45: 340 x 1.45 = 493
    // wide, 460 x 1.45 = 667 high, with rows of 34.8 and 55.1 rounded to 35 and 55.
    INSTANTIATE_TEST_SUITE_P (
        Table, LibraryCard,
        ::testing::Values (
            CardCase { 1.0f, 1140, 652, { 420, 8, 300, 40 }, { 400, 54, 340, 460 }, 24, 38, "centred under the anchor, height limit 460" },
            CardCase { 1.0f, 1140, 300, { 420, 8, 300, 40 }, { 400, 54, 340, 236 }, 24, 38, "limited by the space under the anchor" },
            CardCase { 1.0f, 1140, 200, { 420, 8, 300, 40 }, { 400, 54, 340, 180 }, 24, 38, "never lower than 180, past the bottom" },
            CardCase { 0.85f, 940, 538, { 0, 8, 40, 40 }, { 12, 54, 340, 460 }, 24, 38, "scale below 1 keeps the scale-1 sizes; left edge 12" },
            CardCase { 1.0f, 1140, 652, { 1100, 8, 40, 40 }, { 788, 54, 340, 460 }, 24, 38, "near the right edge: W - cw - 12" },
            CardCase { 1.85f, 1680, 960, { 600, 8, 300, 40 }, { 504, 54, 493, 667 }, 35, 55, "panel scale stops at 1.45" },
            CardCase { 1.85f, 500, 960, { 100, 8, 300, 40 }, { 12, 54, 476, 667 }, 35, 55, "narrow: W - 24 wide" }));

    // The cursor is updated by mouseMove, so each check needs its own move first. The move onto a
    // preset comes first, so the later ones also show that the hand is taken back.
    TEST_F (PresetLibrary, ThePointerIsAHandOverPresetRowsOnly)
    {
        writeUserPreset ("Mine");
        library.showAt (anchor);

        library.mouseMove (mouseEventAt (library, pointOnRow (rowIndexOf ("Podcast Host"))));
        EXPECT_EQ (library.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

        library.mouseMove (mouseEventAt (library, { library.getListArea().getX() + 40, library.getListArea().getY() + 5 }));
        EXPECT_EQ (library.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

        // x 2 lies outside the card, whose left edge is at 400.
        library.mouseMove (mouseEventAt (library, { 2, 600 }));
        EXPECT_EQ (library.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    }

    TEST_F (PresetLibrary, TheSaveButtonOnlyAsksTheEditor)
    {
        int saves = 0;
        // The callbacks for choosing and closing are left empty, so a press of the save button has
        // only the save callback to reach.
        PresetPopoverOverlay withSave (processor, {}, [&saves] { ++saves; }, {});
        withSave.setBounds (0, 0, 1140, 652);
        withSave.showAt (anchor);

        EXPECT_EQ (withSave.getSaveButton().getButtonText(), "+ SAVE CURRENT AS USER PRESET");
        EXPECT_TRUE (withSave.getSaveButton().getToggleState());
        // The card is at (400, 54) and 340 x 460. A margin of 8 px on both sides gives x 408 and
        // width 324, and the 30 px button starts 7 px into the 44 px footer band.
        EXPECT_EQ (withSave.getSaveButton().getBounds(), juce::Rectangle<int> (408, 54 + 460 - 44 + 7, 324, 30));
        withSave.getSaveButton().onClick();
        EXPECT_EQ (saves, 1);
    }
}
