#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The delivery checklist of the current level mode: a title and three
// pass/fail rows (loudness, true peak, noise floor).
class SpecChecklistView : public juce::Component
{
public:
    SpecChecklistView();
    ~SpecChecklistView() override;

    // Judges the output against the mode's rows (a negative mode counts as ACX,
    // a mode above 3 as PROMO) and repaints when what it shows changed.
    // Without signal no row passes.
    void updateChecks (int levelMode, float outputLoudnessDb, float targetDb, float truePeakDb, float ceilingDb,
                       float noiseFloorDb, bool signalPresent, bool isLit);

    int getMode() const noexcept { return mode; }
    bool rowPasses (int row) const noexcept { return rowPass[static_cast<size_t> (row)]; }
    const juce::String& getRowText (int row) const noexcept { return rowText[static_cast<size_t> (row)]; }
    bool isActive() const noexcept { return active; }
    bool getHasSignal() const noexcept { return hasSignal; }

    // "ACX SPEC", "PODCAST SPEC", ... for a mode of 0..3.
    static juce::String titleFor (int mode);

    void paint (juce::Graphics& g) override;

private:
    void judgeAcx (float outputLoudnessDb, float truePeakDb, float noiseFloorDb);
    void judgeLoudnessMode (float outputLoudnessDb, float targetDb, float truePeakDb, float ceilingDb, float noiseFloorDb);
    void drawRow (juce::Graphics& g, juce::Rectangle<float> band, const juce::String& text, bool passes);

    int mode = 1;
    std::array<bool, 3> rowPass {};
    bool active = true;
    bool hasSignal = false;
    std::array<juce::String, 3> rowText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpecChecklistView)
};
