/*
 * Maps a mouse position to two normalised parameters and draws them back as a bell with a handle
 * at its tip. The parameters themselves hold the values and painting reads them afresh;
 * shownParameters only notes the values of the last repaint request, so that later changes can be
 * noticed. A press opens the change gestures, moves set values, and endDrag closes the gestures
 * for release, deactivation and destruction alike. The live gain reduction comes in separately and
 * shapes only the inner bell.
 */
#include "editor/views/DeEssXYPad.h"

#include "editor/controls/Palette.h"
#include "editor/views/ViewFrame.h"

#include <cmath>

namespace
{
    // The mouse maps over 8 px insets on every side, the drawing over 8 px
    // across and 5 px down, so a press lands within a few pixels of the handle.
    constexpr float mouseInset = 8.0f;
    constexpr float drawingSideInset = 8.0f;
    constexpr float drawingTopInset = 5.0f;
    // The baseline lies 22 % down and a full bell hangs 64 % further, so its tip stops at 86 % of
    // the drawing height.
    constexpr float baselineShare = 0.22f;
    constexpr float depthShare = 0.64f;
    // A reduction of 14 dB or more fills the inner bell to the full depth.
    constexpr float fullReductionDb = 14.0f;
}

// getParameter gives null for an unknown id, so each pointer is tested before use.
DeEssXYPad::DeEssXYPad (juce::AudioProcessorValueTreeState& state)
    : freqParam (state.getParameter ("deessFreq")),
      amountParam (state.getParameter ("deessAmount")),
      widthParam (state.getParameter ("deessWidth"))
{
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

DeEssXYPad::~DeEssXYPad()
{
    // An editor closed mid-drag must not leave the host inside a gesture.
    endDrag();
}

void DeEssXYPad::setActive (bool isInteractive)
{
    setAndRepaintOnChange (*this, active, isInteractive);
    if (! active)
        endDrag();
}

void DeEssXYPad::setGrDb (float gainReductionDb)
{
    // The comparison is between drawn depths, not dB: going from 15 to 20 dB, or from 0 to 0.1 dB,
    // changes nothing on screen. The exact figure is stored either way.
    const bool moves = reductionShare (gainReductionDb) != reductionShare (grDb);
    grDb = gainReductionDb;
    if (moves)
        repaint();
}

void DeEssXYPad::followParameters()
{
    setAndRepaintOnChange (*this, shownParameters, parameterValues());
}

// The depth of the inner bell as a share of the full depth; none at 0.2 dB
// or less.
float DeEssXYPad::reductionShare (float gainReductionDb) noexcept
{
    // For example, 7 dB gives 0.5.
    return gainReductionDb > 0.2f ? juce::jlimit (0.0f, 1.0f, gainReductionDb / fullReductionDb) : 0.0f;
}

std::array<float, 3> DeEssXYPad::parameterValues() const noexcept
{
    // The values used for missing parameters are repeated in bellShape and paint; keep them equal,
    // or the change check and the picture would disagree.
    return { normalisedValueOf (freqParam, 0.41f), normalisedValueOf (amountParam, 0.45f), normalisedValueOf (widthParam, 0.65f) };
}

juce::Point<float> DeEssXYPad::positionToValues (juce::Point<float> position, int width, int height) noexcept
{
    const float innerWidth = static_cast<float> (juce::jmax (width - 16, 0));
    const float innerHeight = static_cast<float> (juce::jmax (height - 16, 0));
    const float frequency = (position.x - mouseInset) / juce::jmax (innerWidth, 1.0f);
    // Amount is measured from the baseline down. In a 216 by 116 pad the inner area is 200 by 100
    // and the baseline is at y = 30, so a press at (108, 62) gives 100 / 200 = 0.5 across and 32 /
    // 64 = 0.5 down. The lower bounds of 1 avoid dividing by zero in a tiny pad.
    const float amount = (position.y - (baselineShare * innerHeight + mouseInset)) / juce::jmax (depthShare * innerHeight, 1.0f);
    return { juce::jlimit (0.0f, 1.0f, frequency), juce::jlimit (0.0f, 1.0f, amount) };
}

void DeEssXYPad::setFromPosition (juce::Point<float> position)
{
    const auto values = positionToValues (position, getWidth(), getHeight());
    if (freqParam != nullptr)
        freqParam->setValueNotifyingHost (values.x);
    if (amountParam != nullptr)
        amountParam->setValueNotifyingHost (values.y);
    // Noting the new values here spares followParameters a second repaint for the same move.
    shownParameters = parameterValues();
    repaint();
}

void DeEssXYPad::mouseDown (const juce::MouseEvent& event)
{
    if (! active)
        return;

    dragging = true;
    // The gestures have to open before setFromPosition sends the first value, so that the host
    // counts the press as part of the drag.
    if (freqParam != nullptr)
        freqParam->beginChangeGesture();
    if (amountParam != nullptr)
        amountParam->beginChangeGesture();
    setFromPosition (event.position);
}

void DeEssXYPad::mouseDrag (const juce::MouseEvent& event)
{
    // The dragging test matters on its own: a pad turned inactive and active again mid-drag must
    // ignore moves until a new press opens new gestures.
    if (active && dragging)
        setFromPosition (event.position);
}

void DeEssXYPad::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void DeEssXYPad::endDrag()
{
    if (! dragging)
        return;

    // Clearing the flag makes a further call do nothing, such as the release that follows a
    // deactivation, so each gesture is closed once.
    dragging = false;
    if (freqParam != nullptr)
        freqParam->endChangeGesture();
    if (amountParam != nullptr)
        amountParam->endChangeGesture();
}

float DeEssXYPad::normalisedValueOf (const juce::RangedAudioParameter* parameter, float valueWhenMissing) noexcept
{
    return parameter != nullptr ? parameter->getValue() : valueWhenMissing;
}

float DeEssXYPad::BellShape::yAt (float x, float bellDepth) const noexcept
{
    // A Gaussian: the full depth at the centre, about 37 % of it one spread away. As y grows
    // downward, adding the depth to the base makes the bell hang.
    const float distance = (x - centre) / spread;
    return bellDepth * std::exp (-distance * distance) + base;
}

DeEssXYPad::BellShape DeEssXYPad::bellShape() const noexcept
{
    const float innerWidth = static_cast<float> (juce::jmax (getWidth() - 16, 0));
    // The drawing uses 5 px insets here where the mouse uses 8. In a 116 px high pad the baseline
    // is drawn at 28.3 against the mouse's 30, and the deepest tip at 96.2 against 94.
    const float drawingHeight = static_cast<float> (juce::jmax (getHeight() - 10, 0));
    const float frequency = normalisedValueOf (freqParam, 0.41f);
    const float width = normalisedValueOf (widthParam, 0.65f);

    // The spread grows from 5.5 % of the inner width at width 0 to 16.5 % at width 1.
    BellShape shape {};
    shape.left = drawingSideInset;
    shape.right = innerWidth + drawingSideInset;
    shape.base = baselineShare * drawingHeight + drawingTopInset;
    shape.centre = innerWidth * frequency + drawingSideInset;
    // A pad with no inner width draws its bell as a single column.
    shape.spread = juce::jmax ((0.11f * width + 0.055f) * innerWidth, 0.001f);
    shape.depth = depthShare * drawingHeight;
    return shape;
}

juce::Path DeEssXYPad::bellPath (const BellShape& shape, float bellDepth) const
{
    juce::Path bell;
    // The path starts and ends on the baseline but stays open, so stroking it draws no line along
    // the baseline.
    bell.startNewSubPath (shape.left, shape.base);
    for (float x = shape.left; x <= shape.right; x += 2.0f)
        bell.lineTo (x, shape.yAt (x, bellDepth));
    bell.lineTo (shape.right, shape.base);
    return bell;
}

void DeEssXYPad::paint (juce::Graphics& g)
{
    constexpr float cornerRadius = 7.0f;
    drawViewFrame (g, getWidth(), getHeight(), cornerRadius, viewOutline);
    paintGrid (g);

    const auto shape = bellShape();
    // Shape and amount are read once and passed on, so the bell's tip and the handle agree within
    // one paint.
    const float amount = normalisedValueOf (amountParam, 0.45f);
    paintBells (g, shape, amount);
    paintHandle (g, shape, amount);
}

void DeEssXYPad::paintGrid (juce::Graphics& g)
{
    const float innerWidth = static_cast<float> (juce::jmax (getWidth() - 16, 0));
    const float drawingHeight = static_cast<float> (juce::jmax (getHeight() - 10, 0));
    if (drawingHeight <= 0.0f)
        return;

    g.setColour (juce::Colour (0x0fffffffu));
    for (int i = 1; i <= 3; ++i)
        g.fillRect (std::trunc (static_cast<float> (i) * innerWidth * 0.25f + drawingSideInset), drawingTopInset, 1.0f,
                    drawingHeight);
}

void DeEssXYPad::paintBells (juce::Graphics& g, const BellShape& shape, float amount)
{
    const float innerWidth = shape.right - shape.left;
    if (innerWidth > 0.0f)
    {
        g.setColour (juce::Colour (0x1fffffffu));
        g.fillRect (shape.left, std::trunc (shape.base), innerWidth, 1.0f);
    }

    const auto bell = bellPath (shape, shape.depth * amount);
    if (active)
    {
        // Takes the path by value, which leaves the original bell open for the stroke below.
        auto closedAlongBaseline = [&shape] (juce::Path path)
        {
            path.lineTo (shape.left, shape.base);
            path.closeSubPath();
            return path;
        };
        g.setColour (juce::Colour (Palette::accent).withAlpha (static_cast<juce::uint8> (0x2e)));
        g.fillPath (closedAlongBaseline (bell));

        if (grDb > 0.2f)
        {
            // The inner bell's depth follows the reduction alone, not the amount: 7 dB fills half
            // the full depth even when the amount is 0.25.
            const float reductionDepth = shape.depth * reductionShare (grDb);
            g.setColour (juce::Colour (Palette::lavender).withAlpha (static_cast<juce::uint8> (0x66)));
            g.fillPath (closedAlongBaseline (bellPath (shape, reductionDepth)));
        }
    }

    g.setColour (juce::Colour (active ? Palette::violetLight : Palette::dim));
    g.strokePath (bell, juce::PathStrokeType (1.75f));
}

void DeEssXYPad::paintHandle (juce::Graphics& g, const BellShape& shape, float amount)
{
    // This is the bell's own height at its centre, so the handle sits on the tip.
    const juce::Point<float> handle (shape.centre, shape.depth * amount + shape.base);
    if (active)
    {
        g.setColour (juce::Colour (Palette::accent).withAlpha (static_cast<juce::uint8> (0x57)));
        g.fillEllipse (juce::Rectangle<float> (15.0f, 15.0f).withCentre (handle));
    }
    g.setColour (juce::Colour (active ? Palette::white : Palette::dim));
    g.fillEllipse (juce::Rectangle<float> (7.6f, 7.6f).withCentre (handle));
}
