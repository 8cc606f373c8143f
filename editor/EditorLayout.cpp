/*
 * Works out the rectangles of the editor's children by cutting strips from shrinking boxes: the
 * header comes from the window size, then the hero strip and card grid from the area below it,
 * then the contents from each card. A JUCE removeFrom call returns a strip and also shrinks its
 * source, so the order of the cuts is the layout and the last item takes what is left. Helpers
 * that take a Box by reference pass their cuts on to the caller; those that take it by value do
 * not. Cards with two views cut the shared rows first, then lay out each view from the same
 * remainder.
 */
#include "editor/EditorLayout.h"

#include "editor/controls/UiScale.h"

#include <algorithm>

namespace
{
    using Box = EditorLayout::Box;

    constexpr int headerBand = 56;
    constexpr int cardGap = 10;
    constexpr int toggleGap = 6;

    // A width that grows with the scale above 1 / factor and never shrinks below base.
    int scaledWidth (float factor, float scale, int base) noexcept
    {
        // With factor 0.9 and base 96, scale 1 gives max(1, 0.9) * 96 = 96, while scale 1.5 gives
        // 1.35 * 96 = 129.6, rounded to 130.
        return juce::roundToInt (std::max (1.0f, factor * scale) * static_cast<float> (base));
    }

    int scaledColumn (int base, float scale) noexcept
    {
        // Unlike scaledWidth this also shrinks: base 88 at scale 0.85 gives 74.8, rounded to 75.
        return juce::roundToInt (static_cast<float> (base) * scale);
    }

    int truncatedShare (int n, float k) noexcept
    {
        // The cast drops the fraction instead of rounding, so 684 * 0.235 = 160.74 becomes 160.
        return static_cast<int> (static_cast<float> (n) * k);
    }

    // count rows of one height from the top of area, with gap between them.
    template <size_t count>
    std::array<Box, count> cutRows (Box& area, int height, int gap)
    {
        std::array<Box, count> rows;
        for (size_t i = 0; i < count; ++i)
        {
            // The gap goes before each row but the first, so no gap is cut after the last one.
            // When area runs out, removeFromTop gives what is left, and later rows end up with no
            // height.
            if (i > 0)
                area.removeFromTop (gap);
            rows[i] = area.removeFromTop (height);
        }
        return rows;
    }

    // Two buttons side by side: the left one takes half of the width less the gap.
    std::pair<Box, Box> splitPair (Box row, int fullWidth)
    {
        // Integer division leaves an odd pixel to the right button: a width of 249 gives 121 on
        // the left and 122 on the right.
        auto left = row.removeFromLeft ((fullWidth - toggleGap) / 2);
        row.removeFromLeft (toggleGap);
        return { left, row };
    }

    // A block of the given height centred vertically in area, full width.
    Box centredBlock (const Box& area, int blockHeight)
    {
        // The height is not checked here. Callers cap it at the height of area, since a taller
        // block would start above the area's top.
        return { area.getX(), area.getY() + (area.getHeight() - blockHeight) / 2, area.getWidth(), blockHeight };
    }

    void layoutHeader (EditorLayout::Header& header, int width, int height, float scale)
    {
        // Vertical centre of the header, 28 in a window at least 56 high; each box below is placed
        // half its own height above it.
        const int c = std::min (height, headerBand) / 2;

        header.master = { 214, c - 14, scaledWidth (0.9f, scale, 96), 28 };
        header.settings = { width - 48, c - 16, 32, 32 };
        const int monoWidth = scaledWidth (0.96f, scale, 128);
        // Placed from the right, so a wider button grows towards the presets and keeps its gap of
        // 8 to the settings button.
        header.mono = { header.settings.getX() - monoWidth - 8, c - 14, monoWidth, 28 };

        // 369 is the width from the previous-preset button to the end of redo: 300 + 32 + 5 + 32.
        // The group is centred in the window unless that would bring it closer than 14 to the
        // master button. At width 1140 it starts at 385; at 940 the centred 285 gives way to 324.
        const int x = std::max (header.master.getRight() + 14, (width - 369) / 2);
        // The block spans its three parts exactly, 28 + 238 + 28 = 294, so a change to one part
        // must also change this width and the offsets of the parts after it.
        header.presetBlock = { x, c - 16, 294, 32 };
        header.prevPreset = { x, c - 16, 28, 32 };
        header.presetTrigger = { x + 28, c - 16, 238, 32 };
        header.nextPreset = { x + 266, c - 16, 28, 32 };
        header.undo = { x + 300, c - 16, 32, 32 };
        header.redo = { header.undo.getRight() + 5, c - 16, 32, 32 };
    }

    // Cuts the hero strip and the gap under it from the top of content.
    void layoutHero (EditorLayout::Hero& hero, Box& content, float scale)
    {
        // In a 1140 by 760 window the content is 684 high and the hero gets 160. The limits keep
        // it from collapsing in a low window or taking the cards' room in a tall one.
        const int heroHeight = juce::jlimit (114, 178, truncatedShare (content.getHeight(), 0.235f));
        hero.area = content.removeFromTop (heroHeight);
        content.removeFromTop (cardGap);

        auto inner = hero.area.reduced (10, 6);
        auto row = inner.removeFromTop (24);
        hero.statusPill = row.removeFromRight (146);
        row.removeFromRight (12);

        // Captures row by reference, so each call takes the next column to the left. The calls
        // below therefore run from right to left, and on screen the order is in, out, truePeak,
        // floor, then the status pill.
        auto column = [&row] (EditorLayout::Readout& readout, int columnWidth)
        {
            auto area = row.removeFromRight (columnWidth);
            row.removeFromRight (10);
            // The caption takes 10 of the row's 24 pixels and the value the remaining 14.
            readout.caption = area.removeFromTop (10);
            readout.value = area;
        };
        column (hero.floor, scaledColumn (74, scale));
        column (hero.truePeak, scaledColumn (86, scale));
        column (hero.out, scaledColumn (88, scale));
        column (hero.in, scaledColumn (88, scale));

        inner.removeFromTop (5);
        hero.waveform = inner;
    }

    void layoutGrid (std::array<Box, EditorLayout::numCards>& cards, Box grid)
    {
        // Three gaps separate four columns. The division remainder goes to the last column: a grid
        // 1112 wide gives three columns of 270 and a fourth of 272.
        const int columnWidth = (grid.getWidth() - 3 * cardGap) / 4;
        std::array<Box, 4> columns;
        for (int i = 0; i < 3; ++i)
        {
            columns[static_cast<size_t> (i)] = grid.removeFromLeft (columnWidth);
            grid.removeFromLeft (cardGap);
        }
        columns[3] = grid;

        const int rowHeight = (grid.getHeight() - cardGap) / 2;
        // Entries with the same index share a column, upper above lower. The order differs from
        // the Card enum, so the boxes are stored by enum value and not by loop index.
        const EditorLayout::Card upper[] = { EditorLayout::declickCard, EditorLayout::eqCard, EditorLayout::deessCard };
        const EditorLayout::Card lower[] = { EditorLayout::denoiseCard, EditorLayout::levelCard, EditorLayout::gateCard };
        for (size_t i = 0; i < 3; ++i)
        {
            auto column = columns[i];
            cards[static_cast<size_t> (upper[i])] = column.removeFromTop (rowHeight);
            column.removeFromTop (cardGap);
            // The lower card takes the rest of the column, including the odd pixel when the height
            // does not halve evenly.
            cards[static_cast<size_t> (lower[i])] = column;
        }

        auto last = columns[3];
        // The last column ignores the row split. In a column 514 high the share is 95, limited to
        // 94, which leaves 410 for the output card after the gap.
        cards[EditorLayout::fineTuneCard] = last.removeFromBottom (juce::jlimit (66, 94, truncatedShare (last.getHeight(), 0.185f)));
        last.removeFromBottom (cardGap);
        cards[EditorLayout::outputCard] = last;
    }

    void layoutDeClick (EditorLayout& layout, Box area)
    {
        area.removeFromTop (8);
        layout.simple.clicks = layout.fine.clicks = area.removeFromBottom (16);
        area.removeFromBottom (4);

        {
            // Works on a copy, so the simple view below still starts from the whole remaining
            // area.
            auto fine = area;
            layout.fine.declickListen = fine.removeFromBottom (24);
            fine.removeFromBottom (6);
            // Three rows and two gaps of 5 must fit, hence the 10. A height of 80 gives rows of
            // 23; from 88 on they stay at 26 and the spare room is left empty below them.
            const int d = juce::jlimit (20, 26, (fine.getHeight() - 10) / 3);
            const auto rows = cutRows<3> (fine, d, 5);
            layout.fine.declickSens = rows[0];
            layout.fine.declickReduce = rows[1];
            layout.fine.declickHf = rows[2];
        }

        const int available = area.getHeight();
        const int a = juce::jlimit (30, 38, truncatedShare (available, 0.34f));
        const int b = juce::jlimit (28, 42, truncatedShare (available, 0.32f));
        // a is the slider's height and b the spark's. With 179 available they reach 38 and 42, a
        // block of 90. In a low card the block is capped and the slider, cut last, takes the loss.
        auto block = centredBlock (area, std::min (a + 10 + b, available));
        layout.simple.clickSpark = block.removeFromTop (b);
        block.removeFromTop (10);
        layout.simple.declickSens = block;
    }

    void layoutDenoise (EditorLayout& layout, Box area)
    {
        const int fullWidth = area.getWidth();
        area.removeFromTop (7);
        const auto [capture, status] = splitPair (area.removeFromTop (25), fullWidth);
        area.removeFromTop (6);
        auto bottom = area.removeFromBottom (23);
        const auto reduction = bottom.removeFromRight (50);
        bottom.removeFromRight (6);
        area.removeFromBottom (6);

        layout.simple.capture = layout.fine.capture = capture;
        layout.simple.denoiseStatus = layout.fine.denoiseStatus = status;
        layout.simple.denoiseReduction = layout.fine.denoiseReduction = reduction;
        layout.simple.denoiseDepth = layout.fine.denoiseDepth = bottom;
        // Must be stored before the file row is cut: the simple view has no save and load buttons,
        // so its profile display also fills their space.
        layout.simple.noiseProfile = area;

        const auto fileRow = area.removeFromBottom (23);
        // Takes x and width from the capture and status boxes above, so the two button rows stay
        // aligned.
        layout.fine.saveNoise = { capture.getX(), fileRow.getY(), capture.getWidth(), fileRow.getHeight() };
        layout.fine.loadNoise = { status.getX(), fileRow.getY(), status.getWidth(), fileRow.getHeight() };
        area.removeFromBottom (5);
        layout.fine.noiseProfile = area;
    }

    void layoutToneEq (EditorLayout& layout, Box area)
    {
        const int fullWidth = area.getWidth();
        area.removeFromTop (7);

        {
            auto simple = area;
            // Two toggle rows of 28 and the gap of 6 between them make 62; a change to one of
            // these needs the others to follow.
            auto toggles = simple.removeFromBottom (62);
            simple.removeFromBottom (7);
            layout.simple.eqCurve = simple;
            std::tie (layout.simple.eqClean, layout.simple.eqDeMud) = splitPair (toggles.removeFromTop (28), fullWidth);
            toggles.removeFromTop (toggleGap);
            std::tie (layout.simple.eqPresence, layout.simple.eqAir) = splitPair (toggles, fullWidth);
        }

        layout.fine.resetCurve = area.removeFromBottom (23);
        area.removeFromBottom (6);
        // Four rows with three gaps of 5, hence the 15.
        const int d = juce::jlimit (19, 25, (area.getHeight() - 15) / 4);
        const auto rows = cutRows<4> (area, d, 5);
        layout.fine.eqHpf = rows[0];
        layout.fine.eqDeMud = rows[1];
        layout.fine.eqPresence = rows[2];
        layout.fine.eqAir = rows[3];
    }

    // A readout at the right of a 16-high row and a 10-high meter beside it.
    std::pair<Box, Box> meterRow (Box row)
    {
        const auto readout = row.removeFromRight (68);
        row.removeFromRight (6);
        return { readout, row.reduced (0, 3) };
    }

    void layoutLevel (EditorLayout& layout, Box area)
    {
        const int fullWidth = area.getWidth();
        area.removeFromTop (7);
        // The gain-reduction row is the same in both views, so it is cut before the copy for the
        // fine view is made.
        const auto [grLabel, grMeter] = meterRow (area.removeFromBottom (16));
        layout.simple.levelGr = layout.fine.levelGr = grLabel;
        layout.simple.levelGrMeter = layout.fine.levelGrMeter = grMeter;

        {
            auto fine = area;
            fine.removeFromBottom (5);
            layout.fine.levelMode = fine.removeFromTop (13);
            fine.removeFromTop (3);
            const int d = juce::jlimit (18, 24, (fine.getHeight() - 12) / 4);
            const auto rows = cutRows<4> (fine, d, 4);
            layout.fine.target = rows[0];
            layout.fine.density = rows[1];
            layout.fine.attack = rows[2];
            layout.fine.release = rows[3];
        }

        area.removeFromBottom (6);
        // meterRow returns the readout first and the meter second. Both are plain boxes, so
        // swapping the names here would still compile.
        std::tie (layout.simple.levelReadout, layout.simple.lufsMeter) = meterRow (area.removeFromBottom (16));
        area.removeFromBottom (8);
        std::tie (layout.simple.acx, layout.simple.podcast) = splitPair (area.removeFromTop (28), fullWidth);
        area.removeFromTop (toggleGap);
        std::tie (layout.simple.commercial, layout.simple.promo) = splitPair (area.removeFromTop (28), fullWidth);
    }

    void layoutDeEss (EditorLayout& layout, Box area)
    {
        const int fullWidth = area.getWidth();
        area.removeFromTop (7);

        {
            // Cut from the bottom up, so the controls keep fixed heights and the pad at the top
            // absorbs changes in the card's height.
            auto fine = area;
            auto bottom = fine.removeFromBottom (23);
            layout.fine.deessListen = bottom.removeFromLeft (80);
            layout.fine.deessLabel = bottom;
            fine.removeFromBottom (5);
            layout.fine.deessWidth = fine.removeFromBottom (22);
            fine.removeFromBottom (4);
            layout.fine.deessAmount = fine.removeFromBottom (22);
            fine.removeFromBottom (4);
            layout.fine.deessFreq = fine.removeFromBottom (22);
            fine.removeFromBottom (5);
            layout.fine.deEssPad = fine;
        }

        std::tie (layout.simple.male, layout.simple.female) = splitPair (area.removeFromTop (25), fullWidth);
        area.removeFromTop (6);
        auto bottom = area.removeFromBottom (23);
        layout.simple.deessLabel = bottom.removeFromRight (56);
        bottom.removeFromRight (6);
        layout.simple.deessAmount = bottom;
        area.removeFromBottom (6);
        layout.simple.deEssPad = area;
    }

    void layoutPauseCleanup (EditorLayout& layout, Box area)
    {
        area.removeFromTop (7);
        layout.simple.gateLabel = layout.fine.gateLabel = area.removeFromBottom (16);
        area.removeFromBottom (4);
        const int available = area.getHeight();

        {
            const int f = juce::jlimit (20, 26, (available - 12) / 3);
            // Three rows and two gaps of 6, centred. The cap keeps the block inside the card,
            // where cutRows shortens the last rows if room runs out.
            auto block = centredBlock (area, std::min (3 * f + 12, available));
            const auto rows = cutRows<3> (block, f, 6);
            layout.fine.gateThreshold = rows[0];
            layout.fine.gateRange = rows[1];
            layout.fine.gateRelease = rows[2];
        }

        const int f = juce::jlimit (30, 38, truncatedShare (available, 0.36f));
        auto block = centredBlock (area, std::min (2 * f + 10, available));
        const auto rows = cutRows<2> (block, f, 10);
        layout.simple.gateThreshold = rows[0];
        layout.simple.gateRange = rows[1];
    }

    void layoutOutputFine (EditorLayout::FineView& fine, Box area)
    {
        // The meter column is cut first so that it runs the full height beside the controls.
        auto meterColumn = area.removeFromRight (38);
        fine.peakReadout = meterColumn.removeFromBottom (16);
        meterColumn.removeFromBottom (4);
        fine.outputMeter = meterColumn.reduced (3, 0);
        area.removeFromRight (10);

        fine.ceilingSlider = area.removeFromTop (24);
        area.removeFromTop (7);
        fine.trim = area.removeFromTop (24);
        area.removeFromTop (9);
        fine.releaseSpeedCaption = area.removeFromTop (13);
        area.removeFromTop (4);

        auto speedRow = area.removeFromTop (24);
        // Two gaps of 4 separate three buttons. A row 202 wide gives 64, 64 and 66, the last
        // button taking the remainder.
        const int q = (speedRow.getWidth() - 8) / 3;
        fine.autoSpeed = speedRow.removeFromLeft (q);
        speedRow.removeFromLeft (4);
        fine.fastSpeed = speedRow.removeFromLeft (q);
        speedRow.removeFromLeft (4);
        fine.smoothSpeed = speedRow;
        area.removeFromTop (10);

        auto limiterRow = area.removeFromTop (14);
        fine.limiterGrReadout = limiterRow.removeFromRight (52);
        fine.limiterGrCaption = limiterRow;
        area.removeFromTop (3);
        fine.limiterGrMeter = area.removeFromTop (10);
        area.removeFromTop (10);
        // The rows and gaps above use 152 pixels, and the checklist gets the rest.
        fine.specChecklist = area;
    }

    void layoutOutputSimple (EditorLayout::SimpleView& simple, Box area)
    {
        constexpr int columnWidth = 42;
        const int fullWidth = area.getWidth();
        const int half = fullWidth / 2;

        auto bottom = area.removeFromBottom (16);
        simple.ceilingReadout = bottom.removeFromLeft (half);
        simple.peakReadout = bottom;
        area.removeFromBottom (5);

        auto captions = area.removeFromTop (14);
        simple.ceilingCaption = captions.removeFromLeft (half);
        simple.peakCaption = captions;
        area.removeFromTop (4);

        simple.ceilingSlider = { area.getX() + (half - columnWidth) / 2, area.getY(), columnWidth, area.getHeight() };
        // The right half is fullWidth - half and not half, so an odd width still centres the meter
        // in its own part.
        simple.outputMeter = { area.getX() + half + (fullWidth - half - columnWidth) / 2, area.getY(), columnWidth, area.getHeight() };
    }

    void layoutOutput (EditorLayout& layout, Box area)
    {
        area.removeFromTop (8);
        layoutOutputFine (layout.fine, area);
        layoutOutputSimple (layout.simple, area);
    }

    void layoutFineTuneCard (EditorLayout::FineTuneCard& card, const Box& cardArea)
    {
        const auto inner = cardArea.reduced (11, 8);
        // Button 34, gap 5 and hint 17 make 56. In the lowest card, 66 high, the inner height is
        // 50 and the hint shrinks to 11.
        auto block = centredBlock (inner, std::min (inner.getHeight(), 56));
        card.button = block.removeFromTop (34);
        block.removeFromTop (5);
        card.hint = block;
    }

    // Cuts the title row from the top of a card and gives what is left.
    Box cardContents (const Box& card, Box& title)
    {
        auto inner = card.reduced (11, 9);
        // Writes the title box through the reference, so one call both fills an entry of titles
        // and returns the area for the card's layout.
        title = inner.removeFromTop (27);
        return inner;
    }
}

float EditorLayout::scaleForWidth (int width) noexcept
{
    return uiScaleForWidth (width);
}

EditorLayout EditorLayout::compute (int width, int height)
{
    EditorLayout layout;
    // The scale changes widths in the header and hero only; the cards depend on the window size
    // alone.
    layout.scale = scaleForWidth (width);
    layoutHeader (layout.header, width, height, layout.scale);

    Box content { 0, 0, width, height };
    content.removeFromTop (headerBand);
    content = content.reduced (14, 10);
    // Shrinks content, so it has to run before the grid takes what is left.
    layoutHero (layout.hero, content, layout.scale);
    layoutGrid (layout.cardAreas, content);

    // Refers to the boxes layoutGrid has just filled; the card layouts below cannot run before it.
    const auto& cards = layout.cardAreas;
    auto& titles = layout.titles;
    layoutDeClick (layout, cardContents (cards[declickCard], titles.declick));
    layoutDenoise (layout, cardContents (cards[denoiseCard], titles.denoise));
    layoutToneEq (layout, cardContents (cards[eqCard], titles.eq));
    layoutLevel (layout, cardContents (cards[levelCard], titles.level));
    layoutDeEss (layout, cardContents (cards[deessCard], titles.deess));
    layoutPauseCleanup (layout, cardContents (cards[gateCard], titles.gate));
    layoutOutput (layout, cardContents (cards[outputCard], titles.output));
    layoutFineTuneCard (layout.fineTune, cards[fineTuneCard]);
    return layout;
}
