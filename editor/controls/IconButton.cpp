/*
 * Draws header icons as vector paths centred in the button, so no image is needed. Painting goes
 * in layers: a background chosen by kind and mouse state, then the icon in a colour chosen by the
 * enabled and mouse states, and last the badge on the gear. The chevron and the bent arrow are
 * each one shape, mirrored by a sign passed in from the switch.
 */
#include "editor/controls/IconButton.h"

#include "editor/controls/ControlDrawing.h"
#include "editor/controls/Palette.h"

#include <cmath>

namespace
{
    // These values are the numbers callers pass to the constructor, so reordering them changes
    // which icon a button shows. Another number gets the body background and no icon.
    enum Kind { previousPreset = 0, nextPreset = 1, undo = 2, redo = 3, settings = 4 };

    const juce::PathStrokeType arrowStroke (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const juce::PathStrokeType gearStroke (1.35f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);

    constexpr std::uint32_t windowBackground = 0xff090c14;
}

IconButton::IconButton (int iconKind)
    : juce::Button ("icon"), kind (iconKind)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

IconButton::~IconButton() = default;

void IconButton::setBadge (bool on)
{
    // Setting the same value again costs no repaint.
    if (badge == on)
        return;

    badge = on;
    repaint();
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool enabled = isEnabled();
    const bool chevron = kind == previousPreset || kind == nextPreset;

    if (chevron)
        paintChevronBackground (g, highlighted, down);
    else
        paintBodyBackground (g, highlighted, down, enabled);

    // Set after the background, which leaves its own colour or gradient behind; the icon painters
    // stroke with whatever is current. Disabled wins over hover and press.
    g.setColour (! enabled ? juce::Colour (Palette::dim)
                           : juce::Colour (highlighted || down ? Palette::white : Palette::textOff));

    switch (kind)
    {
        case previousPreset: paintChevron (g, -1.0f); break;
        case nextPreset:     paintChevron (g, 1.0f); break;
        case undo:           paintBentArrow (g, -1.0f); break;
        case redo:           paintBentArrow (g, 1.0f); break;
        case settings:       paintGear (g); break;
        default:             break;
    }
}

void IconButton::paintChevronBackground (juce::Graphics& g, bool highlighted, bool down)
{
    // At rest a chevron has no background at all, unlike the other kinds.
    if (! highlighted && ! down)
        return;

    g.setColour (juce::Colours::white.withAlpha (down ? 0.1f : 0.06f));
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax ((float) getWidth() - 2.0f, 0.0f),
                            juce::jmax ((float) getHeight() - 2.0f, 0.0f), 6.0f);
}

void IconButton::paintBodyBackground (juce::Graphics& g, bool highlighted, bool down, bool enabled)
{
    constexpr float radius = 8.0f;
    // A disabled button shows no hover look, in the fill or in the outline.
    const bool lit = highlighted && enabled;

    auto top = Palette::buttonBody, bottom = Palette::buttonShade;
    // Pressed is tested before hover, since a button pressed with the mouse is normally hovered as
    // well.
    if (down)
        top = Palette::buttonShade, bottom = Palette::panel;
    else if (lit)
        top = Palette::buttonHover, bottom = Palette::buttonBody;

    ControlDrawing::fillGradientBody (g, *this, juce::Colour (top).withAlpha (enabled ? 0.9f : 0.4f),
                                      juce::Colour (bottom).withAlpha (enabled ? 0.95f : 0.4f), radius);
    ControlDrawing::drawOutline (g, *this, juce::Colour (lit ? 0x2cffffffu : 0x18ffffffu), radius);
}

void IconButton::paintChevron (juce::Graphics& g, float t)
{
    const float cx = (float) getWidth() / 2.0f, cy = (float) getHeight() / 2.0f;

    juce::Path path;
    // The sign t swaps the sides: at +1 the tip lies 2.2 px right of the centre and the arms start
    // 2.2 px left of it, while -1 turns the tip to the left.
    path.startNewSubPath (cx - 2.2f * t, cy - 4.2f);
    path.lineTo (cx + 2.2f * t, cy);
    path.lineTo (cx - 2.2f * t, cy + 4.2f);
    g.strokePath (path, arrowStroke);
}

// Undo (o = -1) points left at the top, redo (o = +1) right.
void IconButton::paintBentArrow (juce::Graphics& g, float o)
{
    const float cx = (float) getWidth() / 2.0f, cy = (float) getHeight() / 2.0f;

    juce::Path body;
    // The line runs from the arrowhead's side along the top, bends round the far side and comes
    // back along the bottom, ending short of where it began.
    body.startNewSubPath (cx + 4.2f * o, cy - 2.0f);
    body.lineTo (cx - 1.4f * o, cy - 2.0f);
    body.cubicTo (cx - 5.4f * o, cy - 2.0f, cx - 5.4f * o, cy + 4.4f, cx - 1.4f * o, cy + 4.4f);
    body.lineTo (cx + 2.2f * o, cy + 4.4f);
    g.strokePath (body, arrowStroke);

    juce::Path head;
    head.startNewSubPath (cx + 2.1f * o, cy - 4.8f);
    // The tip lies on the body's top line, 1 px beyond its start, so head and shaft join.
    head.lineTo (cx + 5.2f * o, cy - 2.0f);
    head.lineTo (cx + 2.1f * o, cy + 0.8f);
    g.strokePath (head, arrowStroke);
}

void IconButton::paintGear (juce::Graphics& g)
{
    const float cx = (float) getWidth() / 2.0f, cy = (float) getHeight() / 2.0f;
    constexpr float innerRadius = 5.3f, outerRadius = 7.2f;
    const auto point = [cx, cy] (float r, float angle)
    {
        return juce::Point<float> (cx + r * std::cos (angle), cy + r * std::sin (angle));
    };

    // Eight teeth; each rises at 0.14 and 0.36 of its 45-degree pitch and falls
    // at 0.54 and 0.9.
    juce::Path gear;
    gear.startNewSubPath (point (innerRadius, 0.0f));
    for (int i = 0; i < 8; ++i)
    {
        // Start of this tooth's pitch in radians, 0.7854 apart. The offsets are fractions of that
        // pitch: 0.14 gives 0.10996. The outer edge spans the first two points and the gap's floor
        // the last two; the slanted flanks come from the lines joining them.
        const float a = (float) i * 0.125f * juce::MathConstants<float>::twoPi;
        gear.lineTo (point (outerRadius, a + 0.10995574f));
        gear.lineTo (point (outerRadius, a + 0.28274336f));
        gear.lineTo (point (innerRadius, a + 0.42411503f));
        gear.lineTo (point (innerRadius, a + 0.70685834f));
    }
    // Joins the last gap's floor to the starting point at angle 0, which also lies on the inner
    // radius.
    gear.closeSubPath();
    g.strokePath (gear, gearStroke);

    g.drawEllipse (cx - 2.3f, cy - 2.3f, 4.6f, 4.6f, 1.35f);

    if (badge)
    {
        // Placed from the right edge, so the badge keeps a 2-px margin at any width: in a button
        // 32 wide it spans 23.5 to 30.
        const juce::Rectangle<float> dot ((float) getWidth() - 8.5f, 2.5f, 6.5f, 6.5f);
        g.setColour (juce::Colour (Palette::violetLight));
        g.fillEllipse (dot);
        // A ring in the background colour, drawn over the dot's rim, sets the badge off from the
        // gear behind it.
        g.setColour (juce::Colour (windowBackground));
        g.drawEllipse (dot, 1.0f);
    }
}
