#pragma once

#include "engine/TamsioProcessor.h"
#include "engine/WaveformRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The hero strip's before/after picture of the last 2.2 seconds: the input and
// the processed output as mirrored envelopes, one 10 ms record per column. It
// is the single reader of the processor's waveform records.
class BeforeAfterWaveform : public juce::Component
{
public:
    static constexpr int numColumns = 220;
    static constexpr int maxRecordsPerPull = 64;

    explicit BeforeAfterWaveform (TamsioProcessor& processor);
    ~BeforeAfterWaveform() override;

    // While lit the output envelope is drawn over the input; otherwise only
    // the input (the master switch is off). Repaints when it changes.
    void setActive (bool processedShown);
    bool isActive() const noexcept { return active; }

    // Takes at most 64 new records into the history (records from before a
    // processing reset are discarded) and repaints when any arrived; returns
    // how many were taken.
    int pullFromProcessor();

    // The same drain without a repaint, for ticks while the window is not on
    // screen: the history stays current for when it shows again.
    int takeRecords();

    // The record shown in column i, 0 the oldest (left) to 219 the newest.
    const WaveformRecord& columnRecord (int column) const noexcept;

    // Envelope height of a linear amplitude as a fraction of the full
    // amplitude: -54 dBFS and below draw nothing, 0 dBFS and above draw all.
    static float envelopeHeight (float amplitude) noexcept;

    void paint (juce::Graphics& g) override;

private:
    struct Geometry
    {
        float innerWidth, innerHeight, centreY, fullAmplitude;
        float columnX (int column) const noexcept;
    };

    Geometry geometry() const noexcept;
    // The envelope heights of each record, kept beside the history so a paint
    // does not recompute them.
    struct ColumnHeights
    {
        float input = 0.0f, output = 0.0f;
    };

    juce::Path envelopePath (const Geometry& geo, float ColumnHeights::*height) const;
    void paintGrid (juce::Graphics& g, const Geometry& geo);
    void paintProcessed (juce::Graphics& g, const Geometry& geo, const juce::Path& input);
    void paintBypassed (juce::Graphics& g, const juce::Path& input);

    TamsioProcessor& fifoSource;
    std::array<WaveformRecord, numColumns> history {};
    std::array<ColumnHeights, numColumns> heights {};
    int historyIndex = 0;
    bool active = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeforeAfterWaveform)
};
