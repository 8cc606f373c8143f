/*
 * Shows a scrolling list of factory and user presets and turns clicks into loads and deletes on
 * the processor. Showing it starts with showAt, which builds the rows, sizes the card from their
 * summed heights and sets the two rectangles that painting, hit testing and the save button's
 * layout read. Scrolling changes a single offset; paint, rowTop and rowAt each apply it to the
 * same row heights, so a change to one must be made in all three. After a load or delete, the
 * preset name now held by the processor goes out through a callback.
 */
#include "editor/panels/PresetPopoverOverlay.h"

#include "editor/controls/Palette.h"
#include "editor/controls/UiScale.h"
#include "editor/panels/PanelCard.h"

namespace
{
    constexpr std::uint32_t tonalBlue = 0xff60a5fa;
    constexpr std::uint32_t ruleColour = 0x18ffffff;
    constexpr std::uint32_t deleteHoverRed = 0xffef4444;
    constexpr float rowRadius = 7.0f;
    constexpr int minimumCardHeight = 180;
    constexpr int deleteBoxSize = 20;
    // Multiplied by the wheel's deltaY: a delta of 0.25 moves the list 35 px at any UI scale.
    constexpr float wheelStepPixels = 140.0f;

    // The initializer_list does not own its numbers. They live as long as the static table below,
    // so a group built elsewhere from a temporary list would dangle.
    struct FactoryGroup
    {
        const char* title;
        std::initializer_list<int> indices;
        std::uint32_t colour;
    };

    // The library's grouping of the factory table (not the table's order).
    const FactoryGroup factoryGroups[] = {
        { "DEFAULT", { 0 }, Palette::slate },
        { "BROADCAST TARGETS", { 1, 2, 3, 4 }, Palette::accent },
        { "TONE & POLISH", { 5, 6, 9 }, tonalBlue },
        { "PROBLEM SOLVERS", { 7, 8 }, Palette::amber },
    };

    // Takes alpha as 0 to 255. The cast picks the byte overload of withAlpha; a plain int would be
    // ambiguous between that and the float one.
    juce::Colour withAlphaByte (std::uint32_t argb, int alpha)
    {
        return juce::Colour (argb).withAlpha (static_cast<juce::uint8> (alpha));
    }
}

PresetPopoverOverlay::PresetPopoverOverlay (TamsioProcessor& processor,
                                            std::function<void (const juce::String&)> onPresetChosenToCall,
                                            std::function<void()> onSaveRequestedToCall,
                                            std::function<void()> onCloseToCall)
    : onPresetChosen (std::move (onPresetChosenToCall)),
      onSaveRequested (std::move (onSaveRequestedToCall)),
      onClose (std::move (onCloseToCall)),
      processorRef (processor)
{
    // Drawn in the look-and-feel's accent "on" style.
    saveButton.setToggleState (true, juce::dontSendNotification);
    // The callback is tested at click time, so one that is replaced later still works. This
    // handler neither closes the panel nor refreshes the rows.
    saveButton.onClick = [this]
    {
        if (onSaveRequested)
            onSaveRequested();
    };
    addAndMakeVisible (saveButton);
}

PresetPopoverOverlay::~PresetPopoverOverlay() = default;

PresetPopoverOverlay::Sizes PresetPopoverOverlay::currentSizes()
{
    const float p = juce::jlimit (1.0f, 1.45f, uiScale);
    const auto scaled = [p] (float size) { return juce::roundToInt (size * p); };
    // Filled by position, so the order must match the fields of Sizes. Each value is rounded on
    // its own: at scale 1.2 a header row is 29 px (28.8) and a preset row 46 px (45.6).
    return { scaled (24.0f), scaled (38.0f), scaled (32.0f), scaled (44.0f), scaled (340.0f), scaled (460.0f) };
}

void PresetPopoverOverlay::rebuildList()
{
    // Invalidates references into rows and any row index held by a caller.
    rows.clear();
    const auto& factory = TamsioProcessor::getFactoryPresets();

    for (const auto& group : factoryGroups)
    {
        rows.push_back ({ true, true, -1, Palette::accent, group.title, {} });
        // Indices outside the factory table are skipped, so a shorter table gives fewer rows under
        // the same titles.
        for (const int index : group.indices)
            if (index >= 0 && index < static_cast<int> (factory.size()))
            {
                const auto& preset = factory[static_cast<size_t> (index)];
                // Stores the index in the factory table, not the row's position, because loading
                // needs the former. With all ten presets present, preset 9 sits in row 10 and
                // preset 7 in row 12.
                rows.push_back ({ false, true, index, group.colour, preset.name, preset.description });
            }
    }

    const auto userNames = TamsioProcessor::getUserPresetNames();
    if (! userNames.isEmpty())
    {
        rows.push_back ({ true, true, -1, Palette::accent, "USER PRESETS", {} });
        // User rows have no table index; their name is the key for loading and deleting.
        for (const auto& name : userNames)
            rows.push_back ({ false, false, -1, Palette::lavender, name, "User Preset (.tspreset)" });
    }

    // An old offset could lie past the end of a shorter list, so every rebuild, including the one
    // after a delete, returns to the top.
    scrollOffset = 0.0f;
}

void PresetPopoverOverlay::showAt (juce::Rectangle<int> anchor)
{
    // Must come first: the card height below is summed from the rows. The overlay also needs its
    // own bounds by now, since the card is fitted into them.
    rebuildList();

    const auto sizes = currentSizes();
    const int width = getWidth(), height = getHeight();
    const int anchorBottom = anchor.getBottom();

    const int cw = juce::jmin (sizes.cardWidth, width - 24);
    const int limit = juce::jmin (sizes.heightLimit, height - anchorBottom - 16);
    // At scale 1, four titles and ten presets take 4 * 24 + 10 * 38 = 476 px, so 566 px are
    // needed. The 460 px limit then applies and the list scrolls.
    const int needed = sizes.titleBand + sizes.footerBand + contentHeight() + 14;
    // Never lower than 180 px, even where that passes the editor's bottom edge.
    const int ch = needed < minimumCardHeight ? minimumCardHeight
                                              : juce::jmin (juce::jmax (limit, minimumCardHeight), needed);

    const int centred = anchor.getX() + anchor.getWidth() / 2 - cw / 2;
    // Keeps 12 px free on both sides. In an editor too narrow for that, the left margin wins. With
    // a 340 px card in a 1140 px editor, x stays between 12 and 788.
    const int x = centred < 12 ? 12 : juce::jmin (centred, juce::jmax (width - cw - 12, 12));

    cardArea = { x, anchorBottom + 6, cw, ch };
    // Leaves 4 px between the list and each band. The nested jmax calls stop the height from going
    // negative when the bands fill the card.
    listArea = { x + 6, anchorBottom + 10 + sizes.titleBand,
                 juce::jmax (cw - 12, 0),
                 juce::jmax (juce::jmax (juce::jmax (ch - sizes.titleBand, 0) - sizes.footerBand, 0) - 8, 0) };

    // Called directly because moving the card does not change the overlay's own size, so the
    // framework would not trigger a layout.
    resized();
    repaint();
}

void PresetPopoverOverlay::resized()
{
    // The overlay can be resized before showAt has given the card an area.
    if (cardArea.getWidth() <= 0 || cardArea.getHeight() <= 0)
        return;

    const int footer = currentSizes().footerBand;
    saveButton.setBounds (cardArea.getX() + 8, cardArea.getBottom() - footer + 7,
                          juce::jmax (cardArea.getWidth() - 16, 0), juce::jmax (footer - 14, 0));
}

int PresetPopoverOverlay::rowHeight (const Row& row) const
{
    const auto sizes = currentSizes();
    return row.isHeader ? sizes.headerRow : sizes.presetRow;
}

int PresetPopoverOverlay::contentHeight() const
{
    int total = 0;
    for (const auto& row : rows)
        total += rowHeight (row);
    return total;
}

// Gives the row's top in overlay coordinates, which lies above the list area once the row is
// scrolled out. An index past the end gives the bottom of the last row.
float PresetPopoverOverlay::rowTop (int index) const
{
    float top = static_cast<float> (listArea.getY()) - scrollOffset;
    for (int i = 0; i < index && i < static_cast<int> (rows.size()); ++i)
        top += static_cast<float> (rowHeight (rows[static_cast<size_t> (i)]));
    return top;
}

int PresetPopoverOverlay::rowAt (int x, int y) const
{
    // Without this test, rows scrolled out of view could be hit through the title band or the
    // footer.
    if (! listArea.contains (x, y))
        return -1;

    // Converts to content coordinates. With the list at y 100 and an offset of 30, a point at y
    // 110 becomes 40, which at scale 1 falls in row 1, spanning 24 to 62.
    const float contentY = static_cast<float> (y - listArea.getY()) + scrollOffset;
    float top = 0.0f;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const float bottom = top + static_cast<float> (rowHeight (rows[i]));
        // The range is half open, so a point on a shared edge belongs to the lower row only.
        if (contentY >= top && contentY < bottom)
            return rows[i].isHeader ? -1 : static_cast<int> (i);
        top = bottom;
    }
    return -1;
}

// Valid for preset rows only, as it centres the box in a preset row's height. It is not cut to the
// visible list, so the mouse handlers ask rowAt first.
juce::Rectangle<int> PresetPopoverOverlay::deleteBoxBounds (int index) const
{
    const int top = static_cast<int> (rowTop (index));
    return { listArea.getRight() - 26, top + (currentSizes().presetRow - deleteBoxSize) / 2, deleteBoxSize, deleteBoxSize };
}

bool PresetPopoverOverlay::isCurrent (const Row& row) const
{
    // Read from the processor on each paint, so the highlight needs no state in the rows.
    return row.name == processorRef.currentPresetName;
}

void PresetPopoverOverlay::mouseMove (const juce::MouseEvent& e)
{
    const int index = rowAt (e.x, e.y);
    const bool overDelete = index >= 0 && ! rows[static_cast<size_t> (index)].isFactory
                            && deleteBoxBounds (index).contains (e.x, e.y);

    // Skips the repaint while the pointer stays within the same row and the same delete state.
    if (index == hoverRow && overDelete == hoverDelete)
        return;

    hoverRow = index;
    hoverDelete = overDelete;
    setMouseCursor (index < 0 ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor);
    repaint();
}

void PresetPopoverOverlay::mouseExit (const juce::MouseEvent&)
{
    // hoverDelete may keep its value: it is read only together with a matching hoverRow, and the
    // next move onto a row sets both.
    hoverRow = -1;
    repaint();
}

void PresetPopoverOverlay::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const float wanted = scrollOffset - wheelStepPixels * wheel.deltaY;
    // The largest offset allowed, or 0 when everything fits. With 476 px of rows in a 376 px list
    // it is 100.
    const float lowest = static_cast<float> (juce::jmax (contentHeight() - listArea.getHeight(), 0));
    scrollOffset = wanted < 0.0f ? 0.0f : juce::jmin (wanted, lowest);
    repaint();
}

void PresetPopoverOverlay::reportChosen()
{
    // Passes the processor's name rather than the clicked row's, so a delete reports whatever is
    // current afterwards.
    if (onPresetChosen)
        onPresetChosen (processorRef.currentPresetName);
}

void PresetPopoverOverlay::mouseDown (const juce::MouseEvent& e)
{
    if (! cardArea.contains (e.x, e.y))
    {
        if (onClose)
            onClose();
        return;
    }

    const int index = rowAt (e.x, e.y);
    if (index < 0)
        return;

    // Copied: a delete rebuilds the list under the row.
    const auto row = rows[static_cast<size_t> (index)];
    // Factory rows are tested first, so a click where a user row has its delete box simply loads
    // the factory preset.
    if (row.isFactory)
    {
        processorRef.loadFactoryPreset (row.factoryIndex);
    }
    else if (deleteBoxBounds (index).contains (e.x, e.y))
    {
        // Deleting leaves the panel open with a fresh list, whereas loading falls through to the
        // close below.
        processorRef.deleteUserPreset (row.name);
        reportChosen();
        rebuildList();
        repaint();
        return;
    }
    else
    {
        processorRef.loadUserPreset (row.name);
    }

    // The name is reported before closing, and no member is read once onClose has returned.
    reportChosen();
    if (onClose)
        onClose();
}

void PresetPopoverOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (static_cast<juce::uint8> (92)));
    PanelCard::popover.paint (g, cardArea);

    const auto sizes = currentSizes();
    paintTitleBand (g, sizes);

    // The clip keeps partly scrolled rows out of the bands. The title band is painted before it,
    // as it would otherwise be cut away.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (listArea);
    float y = static_cast<float> (listArea.getY()) - scrollOffset;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        if (row.isHeader)
            paintHeaderRow (g, row, y, sizes);
        else
            paintPresetRow (g, static_cast<int> (i), y, sizes);
        y += static_cast<float> (rowHeight (row));
    }
}

void PresetPopoverOverlay::paintTitleBand (juce::Graphics& g, const Sizes& sizes) const
{
    const int cx = cardArea.getX(), cy = cardArea.getY(), cw = cardArea.getWidth(), ch = cardArea.getHeight();
    const juce::Rectangle<int> title (cx + 12, cy, juce::jmax (cw - 24, 0), juce::jmax (sizes.titleBand, 0));

    g.setColour (juce::Colour (Palette::textOff));
    g.setFont (scaledFont (12.0f, true).withExtraKerningFactor (0.08f));
    g.drawText ("PRESET LIBRARY", title, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (Palette::grey));
    g.setFont (scaledDefaultFont (10.5f, false));
    g.drawText (".tspreset", title, juce::Justification::centredRight, true);

    // The rules are inset by 1 px on each side, so a narrower card would give them no width.
    if (cw > 2)
    {
        g.setColour (juce::Colour (ruleColour));
        g.fillRect (cx + 1, cy + sizes.titleBand - 1, cw - 2, 1);
        g.fillRect (cx + 1, cy + ch - sizes.footerBand, cw - 2, 1);
    }
}

void PresetPopoverOverlay::paintHeaderRow (juce::Graphics& g, const Row& row, float y, const Sizes& sizes) const
{
    g.setColour (juce::Colour (Palette::grey));
    g.setFont (scaledFont (10.5f, true).withExtraKerningFactor (0.09f));
    g.drawText (row.name, juce::Rectangle<int> (listArea.getX() + 8, static_cast<int> (y) + 4,
                                                listArea.getWidth() - 16, sizes.headerRow - 4),
                juce::Justification::centredLeft, true);
}

void PresetPopoverOverlay::paintPresetRow (juce::Graphics& g, int index, float y, const Sizes& sizes) const
{
    const auto& row = rows[static_cast<size_t> (index)];
    const bool current = isCurrent (row);
    const int lx = listArea.getX(), lw = listArea.getWidth();
    const int box = sizes.presetRow - 3; // 3 px stay free below each row
    const juce::Rectangle<float> rowBox (static_cast<float> (lx), y, static_cast<float> (lw), static_cast<float> (box));

    // The current row takes precedence over hovering, so it keeps its own look under the pointer.
    if (current)
    {
        g.setGradientFill (juce::ColourGradient (withAlphaByte (Palette::accent, 71), static_cast<float> (lx), y,
                                                 withAlphaByte (Palette::violetDeep, 31), static_cast<float> (lx),
                                                 y + static_cast<float> (box), false));
        g.fillRoundedRectangle (rowBox, rowRadius);
        g.setColour (withAlphaByte (Palette::accent, 122));
        g.drawRoundedRectangle (static_cast<float> (lx) + 0.5f, y + 0.5f, juce::jmax (static_cast<float> (lw) - 1.0f, 0.0f),
                                juce::jmax (static_cast<float> (box) - 1.0f, 0.0f), rowRadius, 1.0f);
    }
    else if (index == hoverRow)
    {
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (14)));
        g.fillRoundedRectangle (rowBox, rowRadius);
    }

    // At scale 1 the box is 35 px: the name gets 19 (18.9 rounded), the description 14, and 2 are
    // left over.
    const int nameHeight = juce::roundToInt (0.54f * static_cast<float> (box));
    const int descriptionHeight = box - nameHeight - 2;
    // Text starts 21 px in. On user rows it therefore ends 27 px before the list's right edge, 1
    // px short of the delete box; factory rows can run 20 px further.
    const int textWidth = lw - (row.isFactory ? 28 : 48);
    const int top = static_cast<int> (y);

    g.setColour (juce::Colour (row.colour));
    g.fillEllipse (static_cast<float> (lx + 9), y + static_cast<float> (nameHeight / 2 - 2), 6.0f, 6.0f);

    g.setColour (juce::Colour (current ? Palette::white : Palette::text));
    g.setFont (scaledFont (12.2f, true));
    g.drawFittedText (row.name, lx + 21, top + 1, textWidth, nameHeight, juce::Justification::centredLeft, 1, 0.0f);

    g.setColour (juce::Colour (current ? Palette::lavender : Palette::grey));
    g.setFont (scaledFont (10.2f, false));
    g.drawFittedText (row.description, lx + 21, top + nameHeight, textWidth, descriptionHeight,
                      juce::Justification::centredLeft, 1, 0.0f);

    if (! row.isFactory)
    {
        const bool deleteLit = index == hoverRow && hoverDelete;
        g.setColour (juce::Colour (deleteLit ? deleteHoverRed : Palette::grey));
        g.setFont (scaledFont (12.0f, true));
        g.drawText ("x", deleteBoxBounds (index), juce::Justification::centred, true);
    }
}
