/*
 * Draws the equaliser's response curve from a filter model of its own, set up from the processor's
 * parameters. Each sync copies the rate, switches and settings into the model and asks for a
 * repaint when the resulting response differs from the one last noted. Painting computes the
 * response again from the model and reads no parameters, so the curve shows the state of the last
 * sync.
 */
#include "editor/views/EqCurveView.h"

#include "editor/controls/Palette.h"
#include "editor/views/ViewFrame.h"

#include <cmath>

namespace
{
    constexpr double lowestRateHz = 8000.0;
    constexpr double fallbackRateHz = 48000.0;
    constexpr double lowestFrequencyHz = 35.0;
    constexpr double frequencySpan = 18000.0 / 35.0;
    constexpr float sideInset = 6.0f;
    constexpr float topInset = 5.0f;

    // Rates of 8 kHz or less, zero included, give way to 48 kHz, so the model can be prepared
    // before a usable rate is published.
    double usableRate (double rate) noexcept { return rate > lowestRateHz ? rate : fallbackRateHz; }
}

EqCurveView::EqCurveView (TamsioProcessor& processor)
    : processorRef (processor), sampleRate (usableRate (processor.publishedSampleRate.load()))
{
    // This must come before the sync, which prepares the model only when the rate has changed.
    toneEq.prepare (sampleRate, 1);
    syncFromParameters();
}

EqCurveView::~EqCurveView() = default;

float EqCurveView::readParameter (const char* parameterId, float valueWhenMissing) const
{
    // The conversion gives the parameter's real units, such as Hz or dB, and the values for
    // missing parameters are in those units too.
    if (auto* parameter = processorRef.valueTreeState.getParameter (parameterId))
        return parameter->convertFrom0to1 (parameter->getValue());
    return valueWhenMissing;
}

bool EqCurveView::readSwitch (const char* parameterId, bool valueWhenMissing) const
{
    return readParameter (parameterId, valueWhenMissing ? 1.0f : 0.0f) >= 0.5f;
}

void EqCurveView::syncFromParameters()
{
    const double rate = processorRef.publishedSampleRate.load();
    // An unusable rate leaves the last good one in place, and a difference of up to 1 Hz is not
    // worth preparing the model again.
    if (rate > lowestRateHz && std::abs (rate - sampleRate) > 1.0)
    {
        sampleRate = rate;
        toneEq.prepare (sampleRate, 1);
    }

    const bool learning = processorRef.noiseLearnState.load() == static_cast<int> (NoiseLearnState::Learning);
    // The curve goes flat while noise is being learned, even with the equaliser switched on.
    toneEq.enabled = readSwitch ("eqOn", true) && ! learning;
    toneEq.hpfOn = readSwitch ("eqClean", true);
    toneEq.deMudOn = readSwitch ("eqDeMud", false);
    toneEq.presenceOn = readSwitch ("eqPresence", false);
    toneEq.airOn = readSwitch ("eqAir", false);

    toneEq.setHpfFrequency (readParameter ("eqHpfHz", 80.0f));
    toneEq.setDeMudGain (readParameter ("eqDeMudDb", -2.5f));
    toneEq.setPresenceGain (readParameter ("eqPresenceDb", 1.5f));
    toneEq.setAirGain (readParameter ("eqAirDb", 1.5f));

    // This comes last because it needs the finished settings. Comparing responses rather than
    // parameters means that a change which leaves the curve alone costs no repaint.
    setAndRepaintOnChange (*this, shownResponse, responseDb());
}

void EqCurveView::setActive (bool isLit)
{
    setAndRepaintOnChange (*this, active, isLit);
}

double EqCurveView::pointFrequency (int index) noexcept
{
    // Points are spaced by equal ratios, which gives a logarithmic axis from 35 Hz to 18 kHz;
    // halfway across is about 794 Hz, not 9 kHz.
    return lowestFrequencyHz * std::pow (frequencySpan, static_cast<double> (index) / (numPoints - 1));
}

std::array<float, EqCurveView::numPoints> EqCurveView::responseDb() const noexcept
{
    // The model's magnitude is 1 at every frequency while it is switched off.
    std::array<float, numPoints> result {};
    for (int i = 0; i < numPoints; ++i)
    {
        const double magnitude = toneEq.magnitudeAt (pointFrequency (i));
        // The floor of 0.00001 stops the level at -100 dB, where a magnitude of zero would give
        // minus infinity.
        result[static_cast<size_t> (i)] = static_cast<float> (20.0 * std::log10 (std::max (magnitude, 0.00001)));
    }
    return result;
}

float EqCurveView::pointY (float responseDb, int viewHeight) noexcept
{
    const float innerHeight = static_cast<float> (juce::jmax (viewHeight - 10, 0));
    const float mid = innerHeight * 0.5f + topInset;
    const float shownDb = juce::jlimit (lowestShownDb, highestShownDb, responseDb);
    // Boosts go up, so the offset is subtracted, and 9 dB takes 46 % of the inner height. In a 110
    // px view the middle is at 55 and each dB moves the point about 5.1 px. The outer clamp keeps
    // the curve inside the insets whatever the dB limits are.
    return juce::jlimit (topInset, innerHeight + topInset, mid - innerHeight * 0.46f * (shownDb / 9.0f));
}

juce::Path EqCurveView::curvePath() const
{
    const float innerWidth = static_cast<float> (juce::jmax (getWidth() - 12, 0));
    // The response is computed once for the whole curve, since each call evaluates the model at
    // every point.
    const auto response = responseDb();

    juce::Path curve;
    for (int i = 0; i < numPoints; ++i)
    {
        const juce::Point<float> point (static_cast<float> (i) / (numPoints - 1) * innerWidth + sideInset,
                                        pointY (response[static_cast<size_t> (i)], getHeight()));
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    return curve;
}

void EqCurveView::paint (juce::Graphics& g)
{
    constexpr float cornerRadius = 7.0f;
    drawViewFrame (g, getWidth(), getHeight(), cornerRadius, viewOutline);

    const float innerWidth = static_cast<float> (juce::jmax (getWidth() - 12, 0));
    const float innerHeight = static_cast<float> (juce::jmax (getHeight() - 10, 0));
    const float mid = innerHeight * 0.5f + topInset;

    if (innerWidth > 0.0f)
    {
        g.setColour (juce::Colour (0x17ffffffu));
        g.fillRect (sideInset, std::trunc (mid), innerWidth, 1.0f);
    }

    const auto curve = curvePath();
    const juce::Colour curveColour (active ? Palette::violetLight : Palette::dim);

    // The fill works on a copy carried down to the bottom corners and closed, so the curve itself
    // stays open and its stroke has no sides or base.
    auto area = curve;
    area.lineTo (innerWidth + sideInset, innerHeight + topInset);
    area.lineTo (sideInset, innerHeight + topInset);
    area.closeSubPath();
    g.setColour (curveColour.withAlpha (active ? 0.18f : 0.05f));
    g.fillPath (area);

    g.setColour (curveColour);
    g.strokePath (curve, juce::PathStrokeType (1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
