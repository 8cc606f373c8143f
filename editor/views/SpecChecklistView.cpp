/*
 * Judges measured output values against the limits of a level mode and draws the result as a title
 * and three rows. updateChecks takes a snapshot of the displayed state, lets judgeAcx or
 * judgeLoudnessMode write both rowText and rowPass, and repaints if anything differs from the
 * snapshot. Painting only reads that stored state, so the limits live in the two judge methods
 * alone.
 */
#include "editor/views/SpecChecklistView.h"

#include "editor/controls/Palette.h"
#include "engine/DecimalText.h"
#include "editor/controls/UiScale.h"
#include "editor/views/ViewFrame.h"

#include <cmath>
#include <tuple>

namespace
{
    constexpr int acxMode = 0;
    constexpr int highestMode = 3;
    constexpr float silentFloorDb = -95.0f;
}

SpecChecklistView::SpecChecklistView() = default;

SpecChecklistView::~SpecChecklistView() = default;

juce::String SpecChecklistView::titleFor (int levelMode)
{
    // The order follows the mode numbers, and highestMode is the last valid index; a further title
    // needs both changed together.
    static const char* const titles[] = { "ACX SPEC", "PODCAST SPEC", "COMMERCIAL SPEC", "PROMO SPEC" };
    return titles[juce::jlimit (0, highestMode, levelMode)];
}

void SpecChecklistView::updateChecks (int levelMode, float outputLoudnessDb, float targetDb, float truePeakDb,
                                      float ceilingDb, float noiseFloorDb, bool signalPresent, bool isLit)
{
    // make_tuple copies the values, so the snapshot must be taken before the first assignment
    // below. The comparison at the end has to list the same members in the same order.
    const auto shown = std::make_tuple (mode, rowPass, active, hasSignal, rowText);
    active = isLit;
    hasSignal = signalPresent;
    mode = levelMode < 0 ? acxMode : juce::jmin (levelMode, highestMode);

    if (mode == acxMode)
        judgeAcx (outputLoudnessDb, truePeakDb, noiseFloorDb);
    else
        judgeLoudnessMode (outputLoudnessDb, targetDb, truePeakDb, ceilingDb, noiseFloorDb);

    // Has to follow the judging, which overwrites rowPass. The texts stay, so the limits remain
    // readable without signal.
    if (! hasSignal)
        rowPass.fill (false);

    // rowText starts out empty, so the first call differs from its snapshot and repaints.
    if (std::tie (mode, rowPass, active, hasSignal, rowText) != shown)
        repaint();
}

void SpecChecklistView::judgeAcx (float outputLoudnessDb, float truePeakDb, float noiseFloorDb)
{
    // The true-peak row allows up to -2.95 dBTP, as the engine's verdict does,
    // although its text reads -3.0.
    rowText = { "RMS -23..-18 dB", "TP <= -3.0 dBTP", "FLR <= -60 dB" };
    // Both ends of the loudness range count as passing: -18.0 passes, -17.9 does not.
    rowPass = { outputLoudnessDb >= -23.0f && outputLoudnessDb <= -18.0f, truePeakDb <= -2.95f, noiseFloorDb <= -60.0f };
}

void SpecChecklistView::judgeLoudnessMode (float outputLoudnessDb, float targetDb, float truePeakDb, float ceilingDb,
                                           float noiseFloorDb)
{
    const juce::String floorText = noiseFloorDb <= silentFloorDb ? juce::String ("-inf") : juce::String (noiseFloorDb) + " dB";
    rowText = { "LUFS " + DecimalText::oneDecimal (targetDb) + " +/-2.5", "TP <= " + DecimalText::oneDecimal (ceilingDb) + " dBTP",
                "FLR " + floorText };
    // With a target of -16 the loudness row passes from -18.5 to -13.5. The peak row has 0.1 dB of
    // tolerance, so a ceiling of -1.0 accepts up to about -0.9. The floor limit is 10 dB looser
    // than in ACX mode.
    rowPass = { std::abs (outputLoudnessDb - targetDb) <= 2.5f, truePeakDb <= ceilingDb + 0.1f, noiseFloorDb <= -50.0f };
}

void SpecChecklistView::paint (juce::Graphics& g)
{
    constexpr float cornerRadius = 7.0f;
    drawViewFrame (g, getWidth(), getHeight(), cornerRadius, viewOutline);

    juce::Rectangle<float> area (8.0f, 5.0f, static_cast<float> (juce::jmax (getWidth() - 16, 0)),
                                 static_cast<float> (juce::jmax (getHeight() - 10, 0)));

    // removeFromTop cuts the band off area itself, so the rows below share only what remains. At a
    // height of 83 pixels, 73 are left inside the margins, 60 after the title, and each row gets
    // 20.
    const auto titleBand = area.removeFromTop (juce::jmin (13.0f, area.getHeight())).toNearestInt();
    g.setFont (scaledFont (9.0f, true).withExtraKerningFactor (0.08f));
    g.setColour (juce::Colour (Palette::grey));
    g.drawText (titleFor (mode), titleBand, juce::Justification::centredLeft, true);

    const float rowHeight = area.getHeight() / 3.0f;
    for (size_t row = 0; row < rowText.size(); ++row)
        drawRow (g, area.removeFromTop (juce::jmin (rowHeight, area.getHeight())), rowText[row], rowPass[row]);
}

void SpecChecklistView::drawRow (juce::Graphics& g, juce::Rectangle<float> band, const juce::String& text, bool passes)
{
    // An inactive view draws even a passing row as a hollow ring with grey text, the same as a
    // failed one.
    const bool lit = active && passes;
    const juce::Point<float> dotCentre (band.getX() + 5.0f, band.getCentreY());
    const juce::Colour lavender (Palette::lavender);

    if (lit)
    {
        // The translucent 10-pixel halo goes first so the solid 6-pixel dot lies on top of it.
        g.setColour (lavender.withAlpha (static_cast<juce::uint8> (0x59)));
        g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (dotCentre));
        g.setColour (lavender);
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (dotCentre));
    }
    else
    {
        g.setColour (juce::Colour (Palette::dim));
        g.drawEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (dotCentre), 1.2f);
    }

    const auto textArea = juce::Rectangle<float> (band.getX() + 15.0f, band.getY(), juce::jmax (band.getWidth() - 15.0f, 0.0f),
                                                  band.getHeight()).toNearestInt();
    g.setFont (scaledDefaultFont (9.5f, true));
    g.setColour (juce::Colour (lit ? Palette::white : Palette::grey));
    // Limited to one line: a text too wide for the row is squeezed, then shortened, rather than
    // wrapped.
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);
}
