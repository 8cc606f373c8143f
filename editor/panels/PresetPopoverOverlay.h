#pragma once

#include "engine/TamsioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

// The preset library: a card under the header's preset block listing the
// factory presets in their groups and the user presets, over a dimmed layer
// that covers the whole editor. It lists, loads and deletes presets through
// the processor itself and reports to the editor through its callbacks.
class PresetPopoverOverlay : public juce::Component
{
public:
    PresetPopoverOverlay (TamsioProcessor& processor,
                          std::function<void (const juce::String&)> onPresetChosenToCall,
                          std::function<void()> onSaveRequestedToCall,
                          std::function<void()> onCloseToCall);
    ~PresetPopoverOverlay() override;

    // One line of the list: a group title or a preset.
    struct Row
    {
        bool isHeader = false;
        bool isFactory = true;
        std::int32_t factoryIndex = -1;
        std::uint32_t colour = 0;
        juce::String name;
        juce::String description;
    };

    // Rebuilds the list and places the card under anchor (the preset block, in
    // this overlay's coordinates, which cover the whole editor).
    void showAt (juce::Rectangle<int> anchor);
    void rebuildList();

    // The preset row under a point, -1 for headers, gaps and points outside the list.
    int rowAt (int x, int y) const;
    juce::Rectangle<int> deleteBoxBounds (int index) const;
    int contentHeight() const;

    const std::vector<Row>& getRows() const noexcept { return rows; }
    juce::Rectangle<int> getCardArea() const noexcept { return cardArea; }
    juce::Rectangle<int> getListArea() const noexcept { return listArea; }
    float getScrollOffset() const noexcept { return scrollOffset; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void (const juce::String&)> onPresetChosen;
    std::function<void()> onSaveRequested;
    std::function<void()> onClose;

private:
    // Band and row sizes follow the UI scale, but never shrink below their
    // sizes at scale 1 and stop growing at 1.45.
    struct Sizes
    {
        int headerRow, presetRow, titleBand, footerBand, cardWidth, heightLimit;
    };
    static Sizes currentSizes();
    int rowHeight (const Row& row) const;
    float rowTop (int index) const;
    bool isCurrent (const Row& row) const;

    void paintTitleBand (juce::Graphics& g, const Sizes& sizes) const;
    void paintHeaderRow (juce::Graphics& g, const Row& row, float y, const Sizes& sizes) const;
    void paintPresetRow (juce::Graphics& g, int index, float y, const Sizes& sizes) const;

    void reportChosen();

    TamsioProcessor& processorRef;
    juce::Rectangle<int> cardArea;
    juce::Rectangle<int> listArea;
    juce::TextButton saveButton { "+ SAVE CURRENT AS USER PRESET" };
    std::vector<Row> rows;
    int hoverRow = -1;
    bool hoverDelete = false;
    float scrollOffset = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPopoverOverlay)
};
