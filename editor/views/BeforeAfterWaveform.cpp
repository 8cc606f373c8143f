/*
 * Drains waveform records from the processor into a ring of columns and draws them as envelopes
 * mirrored about a centre line. The records and their ready-made heights sit in two arrays that
 * share one index, which names both the next slot to write and the oldest column shown. Taking
 * records advances the ring; painting only reads it, building the input outline in both states and
 * the output outline only while active.
 */
#include "editor/views/BeforeAfterWaveform.h"

#include "editor/controls/Palette.h"
#include "editor/views/ViewFrame.h"

#include <cmath>

namespace
{
    // This is -100 dB, well below the shown floor, so the cut changes no height; it keeps zero
    // away from log10.
    constexpr float silentAmplitude = 0.00001f;
    constexpr float lowestShownDb = -54.0f;
    // Raising the dB fraction to this power keeps quiet passages low and lets
    // speech fill most of the height.
    constexpr float heightCurve = 1.85f;
    constexpr float sideInset = 2.0f;
    constexpr float topInset = 3.0f;
}

BeforeAfterWaveform::BeforeAfterWaveform (TamsioProcessor& processor) : fifoSource (processor) {}

BeforeAfterWaveform::~BeforeAfterWaveform() = default;

void BeforeAfterWaveform::setActive (bool processedShown)
{
    setAndRepaintOnChange (*this, active, processedShown);
}

int BeforeAfterWaveform::pullFromProcessor()
{
    const int count = takeRecords();
    if (count > 0)
        repaint();
    return count;
}

int BeforeAfterWaveform::takeRecords()
{
    std::array<WaveformRecord, maxRecordsPerPull> batch;
    const int count = fifoSource.drainWaveformRecords (batch.data(), maxRecordsPerPull);

    for (int i = 0; i < count; ++i)
    {
        const auto& record = batch[static_cast<size_t> (i)];
        const auto column = static_cast<size_t> (historyIndex);
        // The slot overwritten here holds the oldest record. Stepping the index afterwards leaves
        // it on the new oldest one, which the readers rely on.
        history[column] = record;
        heights[column] = { envelopeHeight (record.inputPeak), envelopeHeight (record.outputPeak) };
        historyIndex = (historyIndex + 1) % numColumns;
    }
    return count;
}

const WaveformRecord& BeforeAfterWaveform::columnRecord (int column) const noexcept
{
    // With historyIndex at 5, column 0 reads slot 5 and column 219 reads slot (5 + 219) % 220 = 4,
    // the one written last.
    return history[static_cast<size_t> ((historyIndex + column) % numColumns)];
}

float BeforeAfterWaveform::envelopeHeight (float amplitude) noexcept
{
    if (amplitude <= silentAmplitude)
        return 0.0f;

    // The clamp also keeps the base of pow within 0..1, since a negative base with a fractional
    // power gives NaN. An amplitude of 0.1 is -20 dB, a fraction of 34 / 54 = 0.63, and ends as a
    // height of about 0.42.
    const float levelDb = juce::jlimit (lowestShownDb, 0.0f, 20.0f * std::log10 (amplitude));
    return std::pow ((levelDb - lowestShownDb) / -lowestShownDb, heightCurve);
}

float BeforeAfterWaveform::Geometry::columnX (int column) const noexcept
{
    return sideInset + static_cast<float> (column) * innerWidth / (numColumns - 1);
}

BeforeAfterWaveform::Geometry BeforeAfterWaveform::geometry() const noexcept
{
    Geometry geo {};
    // The 4 and 6 are twice sideInset and topInset and must change with them.
    geo.innerWidth = static_cast<float> (juce::jmax (getWidth() - 4, 0));
    geo.innerHeight = static_cast<float> (juce::jmax (getHeight() - 6, 0));
    geo.centreY = topInset + geo.innerHeight * 0.5f;
    // A full envelope reaches 46 % of the inner height each way: at 106 px high the centre is 53
    // and the outline stays within 7..99.
    geo.fullAmplitude = geo.innerHeight * 0.46f;
    return geo;
}

juce::Path BeforeAfterWaveform::envelopePath (const Geometry& geo, float ColumnHeights::*height) const
{
    auto offset = [&] (int column)
    {
        // This is the same mapping as in columnRecord, so heights has to be written slot for slot
        // with history.
        return heights[static_cast<size_t> ((historyIndex + column) % numColumns)].*height * geo.fullAmplitude;
    };

    juce::Path path;
    // The outline runs along the top edge to the right and back along the bottom, making one
    // closed shape to fill. A silent column puts both edges on the centre line.
    path.startNewSubPath (sideInset, geo.centreY);
    for (int i = 0; i < numColumns; ++i)
        path.lineTo (geo.columnX (i), geo.centreY - offset (i));
    for (int i = numColumns - 1; i >= 0; --i)
        path.lineTo (geo.columnX (i), geo.centreY + offset (i));
    path.closeSubPath();
    return path;
}

void BeforeAfterWaveform::paint (juce::Graphics& g)
{
    constexpr float cornerRadius = 8.0f;
    drawViewFrame (g, getWidth(), getHeight(), cornerRadius, viewOutline);

    const auto geo = geometry();
    paintGrid (g, geo);

    const auto input = envelopePath (geo, &ColumnHeights::input);
    if (active)
        paintProcessed (g, geo, input);
    else
        paintBypassed (g, input);
}

void BeforeAfterWaveform::paintGrid (juce::Graphics& g, const Geometry& geo)
{
    if (geo.innerWidth <= 0.0f)
        return;

    g.setColour (juce::Colour (0x0effffffu));
    // The outer lines mark a height of one half, which the power curve puts near -17 dBFS.
    // Rounding down to whole pixels keeps the 1 px lines sharp.
    for (const float y : { geo.centreY, geo.centreY - 0.5f * geo.fullAmplitude, geo.centreY + 0.5f * geo.fullAmplitude })
        g.fillRect (sideInset, std::floor (y), geo.innerWidth, 1.0f);
}

void BeforeAfterWaveform::paintProcessed (juce::Graphics& g, const Geometry& geo, const juce::Path& input)
{
    const auto output = envelopePath (geo, &ColumnHeights::output);
    const juce::Colour violetLight (Palette::violetLight);

    // Both ends share one x, so the gradient runs straight down: strongest at the top and bottom,
    // fainter at the centre.
    juce::ColourGradient fill (violetLight.withAlpha (static_cast<juce::uint8> (0xc2)), sideInset, topInset,
                               violetLight.withAlpha (static_cast<juce::uint8> (0xc2)), sideInset, topInset + geo.innerHeight,
                               false);
    fill.addColour (0.5, juce::Colour (Palette::violet).withAlpha (static_cast<juce::uint8> (0x99)));
    g.setGradientFill (fill);
    g.fillPath (output);
    g.setColour (violetLight);
    g.strokePath (output, juce::PathStrokeType (1.15f));

    // The input goes on after the output and is translucent, so the output stays visible through
    // it.
    g.setColour (juce::Colour (0x3ccbd5e1u));
    g.fillPath (input);
    g.setColour (juce::Colour (Palette::mist).withAlpha (static_cast<juce::uint8> (0xd6)));
    g.strokePath (input, juce::PathStrokeType (1.25f));
}

void BeforeAfterWaveform::paintBypassed (juce::Graphics& g, const juce::Path& input)
{
    g.setColour (juce::Colour (Palette::slate).withAlpha (static_cast<juce::uint8> (0x85)));
    g.fillPath (input);
    g.setColour (juce::Colour (Palette::mist).withAlpha (static_cast<juce::uint8> (0xdb)));
    g.strokePath (input, juce::PathStrokeType (1.25f));
}
