/*
 * Draws the noise profile as a filled curve, or a text placeholder while there is neither a
 * profile nor a learning run. The setters store the bands and flags; paint chooses the picture
 * from hasProfile and learning, and paintCurve maps each band through bandFraction.
 */
#include "editor/views/NoiseProfileView.h"

#include "editor/controls/Palette.h"
#include "editor/controls/UiScale.h"
#include "editor/views/ViewFrame.h"

namespace
{
    constexpr float bottomDb = -95.0f;
    constexpr float rangeDb = 70.0f;
    constexpr float lowestFraction = 0.04f;
    // While the first profile is being learned the curve is a flat line here.
    constexpr float learningLevelDb = -62.0f;
}

NoiseProfileView::NoiseProfileView() = default;

NoiseProfileView::~NoiseProfileView() = default;

void NoiseProfileView::setBands (const std::array<float, numBands>& bandsDb) { setAndRepaintOnChange (*this, bands, bandsDb); }

void NoiseProfileView::setHasProfile (bool profileInstalled) { setAndRepaintOnChange (*this, hasProfile, profileInstalled); }

void NoiseProfileView::setActive (bool isLit) { setAndRepaintOnChange (*this, active, isLit); }

void NoiseProfileView::setLearning (bool isLearning) { setAndRepaintOnChange (*this, learning, isLearning); }

float NoiseProfileView::bandFraction (float levelDb) noexcept
{
    // -60 dB gives 35 / 70 = 0.5. The lower limit takes over below about -92.2 dB, so the quietest
    // bands still show as a line above the bottom edge.
    return juce::jlimit (lowestFraction, 1.0f, (levelDb - bottomDb) / rangeDb);
}

void NoiseProfileView::paint (juce::Graphics& g)
{
    constexpr float cornerRadius = 7.0f;
    drawViewFrame (g, getWidth(), getHeight(), cornerRadius, viewOutline);

    // The limits at 0 keep the area from turning negative when the component is smaller than its
    // margins.
    const juce::Rectangle<float> area (6.0f, 4.0f, static_cast<float> (juce::jmax (getWidth() - 12, 0)),
                                       static_cast<float> (juce::jmax (getHeight() - 8, 0)));
    if (hasProfile || learning)
        paintCurve (g, area);
    else
        paintPlaceholder (g, area);
}

void NoiseProfileView::paintPlaceholder (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colour (Palette::dim));
    g.setFont (scaledFont (10.5f, false));
    g.drawText ("No Noise Profile", area.toNearestInt(), juce::Justification::centred, true);
}

void NoiseProfileView::paintCurve (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float w = area.getWidth();
    const float h = area.getHeight();
    const float bottom = area.getBottom();

    juce::Path curve;
    for (int i = 0; i < numBands; ++i)
    {
        // An existing profile stays on display while a new one is being learned; the flat line is
        // used only when there is none.
        const float level = hasProfile ? bands[static_cast<size_t> (i)] : learningLevelDb;
        // Dividing by numBands - 1 puts the first point on the left edge and the last on the
        // right: 188 pixels of width space the 48 points 4 pixels apart.
        const juce::Point<float> point (static_cast<float> (i) / (numBands - 1) * w + area.getX(),
                                        bottom - h * bandFraction (level));
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    // Learning lights the curve even while the view is inactive.
    const juce::Colour colour (active || learning ? Palette::violetLight : Palette::dim);

    // The fill closes a copy down to the bottom edge. Closing the curve itself would make the
    // stroke below run along the sides and bottom too.
    auto under = curve;
    under.lineTo (area.getRight(), bottom);
    under.lineTo (area.getX(), bottom);
    under.closeSubPath();
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x3d)));
    g.fillPath (under);

    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (1.5f));
}
