#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The de-ess card's pad: the de-esser's band as a bell hanging from a
// baseline, dragged across for the frequency and down for the amount, with the
// live gain reduction drawn inside it. A drag holds one change gesture of each
// parameter open from press to release and opens no undo transaction.
class DeEssXYPad : public juce::Component
{
public:
    explicit DeEssXYPad (juce::AudioProcessorValueTreeState& state);
    ~DeEssXYPad() override;

    // An inactive pad is drawn dimmed and takes no press; a drag still open
    // when the pad turns inactive ends at once.
    void setActive (bool isInteractive);
    // Repaints when the inner bell it draws changes.
    void setGrDb (float gainReductionDb); // positive dB
    // Repaints when the parameters the bell shows moved since it last asked
    // for a repaint (a host's automation, a slider).
    void followParameters();

    bool isActive() const noexcept { return active; }
    bool isDragging() const noexcept { return dragging; }
    float getGrDb() const noexcept { return grDb; }

    // Sets "deessFreq" across and "deessAmount" downward from a position in
    // the pad, clamped to the pad's inner area, and repaints.
    void setFromPosition (juce::Point<float> position);

    // The normalised (frequency, amount) that a position maps to in a pad of
    // the given size.
    static juce::Point<float> positionToValues (juce::Point<float> position, int width, int height) noexcept;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    struct BellShape
    {
        float left, right, base, centre, spread, depth;
        float yAt (float x, float bellDepth) const noexcept;
    };

    void endDrag();
    BellShape bellShape() const noexcept;
    juce::Path bellPath (const BellShape& shape, float bellDepth) const;
    void paintGrid (juce::Graphics& g);
    void paintBells (juce::Graphics& g, const BellShape& shape, float amount);
    void paintHandle (juce::Graphics& g, const BellShape& shape, float amount);
    static float reductionShare (float gainReductionDb) noexcept;
    std::array<float, 3> parameterValues() const noexcept;
    static float normalisedValueOf (const juce::RangedAudioParameter* parameter, float valueWhenMissing) noexcept;

    juce::RangedAudioParameter* freqParam;
    juce::RangedAudioParameter* amountParam;
    juce::RangedAudioParameter* widthParam;
    bool active = true;
    bool dragging = false;
    float grDb = 0.0f;
    std::array<float, 3> shownParameters {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeEssXYPad)
};
