/*
 * Draws the framework's stock controls in the editor's style. For text buttons, ButtonState::of
 * gathers everything the look depends on, and static functions turn that state into colours, which
 * the draw overrides then paint. Bar sliders are built up in a fixed order: track, ticks, a
 * clipped fill with its position marker, outline, and texts on horizontal bars. Tooltips are
 * measured and drawn through one shared layout function so that both agree. Font sizes pass
 * through the UI scale, while paddings and corner radii are plain pixels.
 */
#include "editor/controls/TamsioLookAndFeel.h"

#include "editor/controls/ControlDrawing.h"
#include "editor/controls/GradientBox.h"
#include "editor/controls/Palette.h"
#include "editor/controls/UiScale.h"

#include <cmath>

using ControlDrawing::withAlphaByte;

namespace
{
    constexpr std::uint32_t windowBackground = 0xff090c14;
    constexpr std::uint32_t faintOutline = 0x0bffffff;
    constexpr std::uint32_t restingOutline = 0x18ffffff;
    constexpr std::uint32_t hoveredOutline = 0x2cffffff;
    constexpr std::uint32_t tooltipFill = 0xf60c101c;
    constexpr std::uint32_t barTrackTop = 0xff060911;
    constexpr std::uint32_t barTrackBottom = 0xff0b101d;
    constexpr std::uint32_t black = 0xff000000;

    juce::Colour colour (std::uint32_t argb) { return juce::Colour (argb); }

    // Each of R, G and B multiplied and truncated, alpha kept.
    juce::Colour darkened (std::uint32_t argb, float factor)
    {
        // For amber, f5 9e 0b, at 0.8: 245 becomes 196, 158 becomes 126 (from 126.4) and 11
        // becomes 8 (from 8.8).
        const auto c = colour (argb);
        return juce::Colour ((juce::uint8) (c.getRed() * factor), (juce::uint8) (c.getGreen() * factor),
                             (juce::uint8) (c.getBlue() * factor), c.getAlpha());
    }

    // Looks only at down and highlighted; on, warn and enabled make no difference to a hero body.
    // Top and bottom alphas are 0.36 and 0.20 at rest, 0.46 and 0.25 when hovered, 0.31 and 0.175
    // when pressed. Down wins over highlighted for the fill, but the outline follows highlighted
    // alone.
    TamsioLookAndFeel::BodyLook heroBody (const TamsioLookAndFeel::ButtonState& s)
    {
        const float d = s.down ? -0.05f : (s.highlighted ? 0.1f : 0.0f);
        return { colour (Palette::accent).withAlpha (juce::jlimit (0.1f, 0.9f, d + 0.36f)),
                 colour (Palette::violetDeep).withAlpha (juce::jlimit (0.1f, 0.9f, 0.5f * d + 0.2f)),
                 s.highlighted ? colour (Palette::violetLight) : withAlphaByte (Palette::accent, 153),
                 8.0f };
    }

    // The hover or press shift d is added first and the sum is then scaled by e, so a disabled
    // button keeps the same relations at 35% strength. The lower limit matters there: at rest the
    // disabled bottom alpha would be 0.14 x 0.35 = 0.049 and is raised to 0.05. The outline alpha
    // is not clamped, as it cannot exceed 0.72.
    TamsioLookAndFeel::BodyLook onBody (const TamsioLookAndFeel::ButtonState& s)
    {
        const auto base = s.warn ? Palette::amber : Palette::accent;
        const auto bottom = s.warn ? darkened (Palette::amber, 0.8f) : colour (Palette::violetDeep);
        const float e = s.enabled ? 1.0f : 0.35f;
        const float d = s.down ? -0.04f : (s.highlighted ? 0.07f : 0.0f);
        return { colour (base).withAlpha (juce::jlimit (0.05f, 0.9f, (d + 0.3f) * e)),
                 bottom.withAlpha (juce::jlimit (0.05f, 0.9f, (0.5f * d + 0.14f) * e)),
                 colour (base).withAlpha ((s.highlighted ? 0.72f : 0.56f) * e),
                 7.0f };
    }

    TamsioLookAndFeel::BodyLook offBody (const TamsioLookAndFeel::ButtonState& s)
    {
        // Hovering moves the gradient pair one step lighter and pressing one step darker, with
        // pressing checked first. A disabled button fades both ends to 0.45 and keeps the resting
        // outline even under the mouse.
        auto top = Palette::buttonBody, bottom = Palette::buttonShade;
        if (s.down)
            top = Palette::buttonShade, bottom = Palette::panel;
        else if (s.highlighted)
            top = Palette::buttonHover, bottom = Palette::buttonBody;

        return { colour (top).withAlpha (s.enabled ? 0.92f : 0.45f),
                 colour (bottom).withAlpha (s.enabled ? 0.96f : 0.45f),
                 colour (s.highlighted && s.enabled ? hoveredOutline : restingOutline),
                 7.0f };
    }

    // Both getTooltipBounds and drawTooltip lay text out here, so a change of font, spacing or
    // wrapping reaches the measured size and the drawn text together.
    juce::TextLayout tooltipLayout (const juce::String& text, float widthLimit)
    {
        juce::AttributedString attributed;
        attributed.setJustification (juce::Justification::centredLeft);
        attributed.setLineSpacing (1.35f);
        attributed.setWordWrap (juce::AttributedString::byWord);
        attributed.append (text, scaledFont (14.0f, false), colour (Palette::text));

        juce::TextLayout layout;
        layout.createLayout (attributed, widthLimit);
        return layout;
    }

    void drawBarTrack (juce::Graphics& g, juce::Rectangle<int> area, float radius)
    {
        // Both gradient points share one x, so the shading runs straight down.
        const auto top = area.toFloat();
        fillGradientBox (g, area, radius, juce::ColourGradient (colour (barTrackTop), top.getX(), top.getY(),
                                                                colour (barTrackBottom), top.getX(), top.getBottom(), false));
    }

    void drawBarTicks (juce::Graphics& g, juce::Rectangle<float> area, bool vertical, bool enabled)
    {
        const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        g.setColour (juce::Colours::white.withAlpha (enabled ? 0.09f : 0.04f));

        // Nine ticks at the tenths; the two ends are left out because the track's edges mark them.
        for (int i = 1; i <= 9; ++i)
        {
            const float step = (float) i / 10.0f;
            // Ticks hug one side of the bar. In a vertical bar 50 px wide they run from 33 to 48,
            // leaving 2 px on the right; in a horizontal bar they end 1 px above the bottom.
            if (vertical)
                g.fillRect (juce::Rectangle<float> (x + w - 0.34f * w, y + h * step, 0.3f * w, 1.0f));
            else
                g.fillRect (juce::Rectangle<float> (x + w * step, y + h - 0.32f * h - 1.0f, 1.0f, 0.32f * h));
        }
    }

    void drawVerticalFill (juce::Graphics& g, juce::Rectangle<float> inner, float p, bool enabled)
    {
        // Fills upwards from the bottom, and t is the y of the current value: with a height of 100
        // and p = 0.25, k is 25 and t lies 75 px below the top.
        const float ix = inner.getX(), iy = inner.getY(), iw = inner.getWidth(), ih = inner.getHeight();
        const float k = ih * p, t = iy + ih - k;

        // A fill of half a pixel or less is skipped, but the marker below is still drawn, so a
        // slider at its minimum shows where it stands.
        if (k > 0.5f)
        {
            if (enabled)
            {
                // Both points use y = t, so the colours change from left to right across the bar,
                // not along the value.
                juce::ColourGradient fill (withAlphaByte (Palette::violetLight, 71), ix, t,
                                           withAlphaByte (Palette::violetDeep, 61), ix + iw, t, false);
                fill.addColour (0.5, withAlphaByte (Palette::violet, 41));
                g.setGradientFill (fill);
            }
            else
            {
                g.setColour (withAlphaByte (Palette::slate, 31));
            }
            g.fillRect (juce::Rectangle<float> (ix, t, iw, k));
        }

        if (enabled)
        {
            // A wide glow, a narrower one and a white core, 10, 4.4 and 2 px high, all centred on
            // t. Near the ends they reach outside inner and rely on the clip that drawLinearSlider
            // has set.
            g.setColour (withAlphaByte (Palette::accent, 51));
            g.fillRect (juce::Rectangle<float> (ix, t - 5.0f, iw, 10.0f));
            g.setColour (withAlphaByte (Palette::violetLight, 107));
            g.fillRect (juce::Rectangle<float> (ix, t - 2.2f, iw, 4.4f));
            g.setColour (colour (Palette::white));
            g.fillRect (juce::Rectangle<float> (ix + 1.0f, t - 1.0f, iw - 2.0f, 2.0f));
        }
        else
        {
            g.setColour (colour (Palette::dim));
            g.fillRect (juce::Rectangle<float> (ix + 2.0f, t - 1.0f, iw - 4.0f, 2.0f));
        }
    }

    void drawHorizontalFill (juce::Graphics& g, juce::Rectangle<float> inner, float p, bool enabled)
    {
        // The sideways counterpart of drawVerticalFill: it grows from the left edge, and e is the
        // x of the current value.
        const float ix = inner.getX(), iy = inner.getY(), iw = inner.getWidth(), ih = inner.getHeight();
        const float k = iw * p, e = ix + k;

        if (k > 0.5f)
        {
            if (enabled)
            {
                // Here the points share x, so the shading runs from top to bottom and looks the
                // same at every fill length.
                juce::ColourGradient fill (withAlphaByte (Palette::violetLight, 79), ix, iy,
                                           withAlphaByte (Palette::violetDeep, 64), ix, iy + ih, false);
                fill.addColour (0.55, withAlphaByte (Palette::violet, 41));
                g.setGradientFill (fill);
            }
            else
            {
                g.setColour (withAlphaByte (Palette::slate, 31));
            }
            g.fillRect (juce::Rectangle<float> (ix, iy, k, ih));

            // A 1-px light line along the top edge of the filled part only.
            g.setColour (juce::Colours::white.withAlpha (enabled ? 0.22f : 0.06f));
            g.fillRect (juce::Rectangle<float> (ix, iy, k, 1.0f));
        }

        // Holds the marker's centre at least 1.5 px from either end, so the 2-px core is not cut
        // off. With ix = 1 and iw = 98, an empty bar puts m at 2.5 instead of 1, and a full one at
        // 97.5 instead of 99. Only the marker is shifted; the fill still ends at e.
        const float m = e < ix + 1.5f ? ix + 1.5f : juce::jmin (e, ix + iw - 1.5f);

        if (enabled)
        {
            g.setColour (withAlphaByte (Palette::accent, 46));
            g.fillRect (juce::Rectangle<float> (m - 6.0f, iy, 12.0f, ih));
            g.setColour (withAlphaByte (Palette::violetLight, 102));
            g.fillRect (juce::Rectangle<float> (m - 2.5f, iy, 5.0f, ih));
            g.setColour (colour (Palette::white));
            g.fillRect (juce::Rectangle<float> (m - 1.0f, iy + 1.0f, 2.0f, ih - 2.0f));
        }
        else
        {
            g.setColour (colour (Palette::dim));
            g.fillRect (juce::Rectangle<float> (m - 1.0f, iy + 2.0f, 2.0f, ih - 4.0f));
        }
    }

    // Text drawn twice: a black shadow 1 px lower, then the text itself.
    void drawShadowedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                           juce::Font font, juce::Colour shadow, juce::Colour fill, juce::Justification justification)
    {
        g.setFont (font);
        g.setColour (shadow);
        g.drawText (text, area.translated (0.0f, 1.0f), justification, false);
        g.setColour (fill);
        g.drawText (text, area, justification, false);
    }

    void drawBarTexts (juce::Graphics& g, juce::Rectangle<float> area, juce::Slider& slider, bool enabled)
    {
        // Uses the same 26 px threshold as the corner radius in drawLinearSlider, so type size and
        // rounding change together.
        const bool tall = area.getHeight() > 26.0f;
        // Title and value share this one area, the title set left and the value right. Nothing
        // keeps them apart, so a long title on a narrow bar can run into the value.
        const juce::Rectangle<float> textArea (area.getX() + 9.0f, area.getY(),
                                               juce::jmax (area.getWidth() - 18.0f, 0.0f), area.getHeight());

        // A slider without the property yields a void var, whose string is empty, so only the
        // value is drawn.
        const auto title = slider.getProperties()["barTitle"].toString();
        if (title.isNotEmpty())
            drawShadowedText (g, title, textArea, scaledFont (tall ? 10.5f : 9.5f, true).withExtraKerningFactor (0.07f),
                              withAlphaByte (black, 191), colour (enabled ? Palette::textOff : Palette::dim),
                              juce::Justification::centredLeft);

        // The slider formats its own value, so its suffix or custom text function shows up here.
        drawShadowedText (g, slider.getTextFromValue (slider.getValue()), textArea,
                          scaledDefaultFont (tall ? 11.5f : 10.5f, true),
                          withAlphaByte (black, 217), colour (enabled ? Palette::white : Palette::grey),
                          juce::Justification::centredRight);
    }
}

TamsioLookAndFeel::TamsioLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, colour (windowBackground));
    setColour (juce::Label::textColourId, colour (Palette::text));
    // The overrides below take text button colours from textButtonBody and textButtonTextColour
    // and do not read these ids; changing the ids alone does not restyle buttons drawn here.
    setColour (juce::TextButton::buttonColourId, colour (Palette::buttonBody));
    setColour (juce::TextButton::buttonOnColourId, colour (Palette::accent));
    setColour (juce::TextButton::textColourOffId, colour (Palette::textOff));
    setColour (juce::TextButton::textColourOnId, colour (Palette::white));
}

TamsioLookAndFeel::~TamsioLookAndFeel() = default;

TamsioLookAndFeel::ButtonState TamsioLookAndFeel::ButtonState::of (const juce::Button& button, bool highlighted, bool down)
{
    // Properties that were never set read as false, so a plain button needs none of them.
    // Highlighted and down are passed in because the framework hands them to each draw call.
    const auto& properties = button.getProperties();
    ButtonState state;
    state.on = button.getToggleState();
    state.hero = (bool) properties["heroFlip"];
    state.warn = (bool) properties["warnStyle"];
    state.enabled = button.isEnabled();
    state.highlighted = highlighted;
    state.down = down;
    return state;
}

TamsioLookAndFeel::BodyLook TamsioLookAndFeel::textButtonBody (const ButtonState& state)
{
    // Hero is tested first, so a hero button looks the same whether toggled on or off.
    if (state.hero)
        return heroBody (state);

    return state.on ? onBody (state) : offBody (state);
}

juce::Colour TamsioLookAndFeel::textButtonTextColour (const ButtonState& state)
{
    // The order decides: disabled dims even a hero button's text, although its body does not
    // change, and warn counts only while the button is on.
    if (! state.enabled)
        return colour (Palette::dim);
    if (state.hero)
        return colour (Palette::white);
    if (state.on)
        return colour (state.warn ? Palette::amberPale : Palette::white);

    return colour (state.highlighted ? Palette::text : Palette::textOff);
}

float TamsioLookAndFeel::barFraction (double value, double minimum, double maximum)
{
    // Written as a negated comparison so that an empty or reversed range, and a NaN bound, all
    // return 0 before the division. In a range of -60 to 12, a value of 0 gives 60 / 72, about
    // 0.83.
    if (! (maximum > minimum))
        return 0.0f;

    return (float) juce::jlimit (0.0, 1.0, (value - minimum) / (maximum - minimum));
}

void TamsioLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool highlighted, bool down)
{
    // Background and text each build the state from the same button and flags, so they match
    // within one paint. The colour the framework passes in is ignored.
    const auto look = textButtonBody (ButtonState::of (button, highlighted, down));
    ControlDrawing::fillGradientBody (g, button, look.top, look.bottom, look.radius);
    ControlDrawing::drawOutline (g, button, look.outline, look.radius);
}

juce::Font TamsioLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The limits apply before the UI scale: a height of 20 gives 8.4, raised to 10; 28 gives
    // 11.76; 40 gives 16.8, lowered to 12.5.
    return scaledFont (juce::jlimit (10.0f, 12.5f, 0.42f * (float) buttonHeight), true).withExtraKerningFactor (0.06f);
}

void TamsioLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (textButtonTextColour (ButtonState::of (button, highlighted, down)));
    // Leaves 6 px on either side; a button narrower than 12 px gets an empty text area, not a
    // negative one.
    g.drawFittedText (button.getButtonText(),
                      juce::Rectangle<int> (6, 0, juce::jmax (button.getWidth() - 12, 0), juce::jmax (button.getHeight(), 0)),
                      juce::Justification::centred, 1, 0.0f);
}

juce::Font TamsioLookAndFeel::getLabelFont (juce::Label&)
{
    return scaledFont (11.0f, false);
}

void TamsioLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float, float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Any other style is drawn as a horizontal bar. The positions the framework passes are unused,
    // since the fill is worked out from the value, so a skewed slider still fills linearly.
    const bool vertical = style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical;
    const bool enabled = slider.isEnabled();
    const bool hover = slider.isMouseOverOrDragging();
    const float radius = (height > 26 || vertical) ? 7.0f : 6.0f;
    const juce::Rectangle<float> area ((float) x, (float) y, (float) width, (float) height);

    drawBarTrack (g, { x, y, width, height }, radius);
    drawBarTicks (g, area, vertical, enabled);

    // One pixel is left free on each side for the outline.
    const juce::Rectangle<float> inner (area.getX() + 1.0f, area.getY() + 1.0f,
                                        juce::jmax (area.getWidth() - 2.0f, 0.0f), juce::jmax (area.getHeight() - 2.0f, 0.0f));
    const float p = barFraction (slider.getValue(), slider.getMinimum(), slider.getMaximum());
    {
        // The rounded clip trims the square fills and glows to the bar's corners. It must end with
        // this block, or the outline and texts would be clipped as well.
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (inner, juce::jmax (radius - 1.0f, 1.0f));
        g.reduceClipRegion (clip);

        if (vertical)
            drawVerticalFill (g, inner, p, enabled);
        else
            drawHorizontalFill (g, inner, p, enabled);
    }

    // Disabled outranks hover, so a disabled bar does not light up under the mouse.
    g.setColour (colour (! enabled ? faintOutline : (hover ? hoveredOutline : restingOutline)));
    // The half-pixel inset puts the 1-px stroke on whole pixels inside the area instead of
    // straddling its edge.
    g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (area.getWidth() - 1.0f, 0.0f),
                            juce::jmax (area.getHeight() - 1.0f, 0.0f), radius, 1.0f);

    if (! vertical)
        drawBarTexts (g, area, slider, enabled);
}

void TamsioLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    g.setColour (isMouseOver || isMouseDragging ? colour (Palette::violetLight) : withAlphaByte (Palette::dim, 140));

    // Each offset is used on both axes, giving three parallel 45-degree lines that cut the corner
    // at 4, 8 and 12 px.
    for (const float o : { 4.0f, 8.0f, 12.0f })
        g.drawLine ((float) w - o, (float) h, (float) w, (float) h - o, 1.3f);
}

juce::Rectangle<int> TamsioLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (tipText, 300.0f);
    // The added 24 and 18 are the padding, 12 px left and right and 9 px above and below.
    // drawTooltip subtracts the same numbers, so change them together. Rounding up keeps the
    // drawing width from falling below the measured one, which could wrap a line again.
    const int tw = (int) std::ceil (layout.getWidth()) + 24;
    const int th = (int) std::ceil (layout.getHeight()) + 18;

    // Past the middle of the parent area the tip flips to the pointer's other side. In an area
    // from 0 to 1000 with a 200 px tip, a pointer at 300 puts it at 314, and one at 800 at 588.
    const int x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2 ? screenPos.x - tw - 12 : screenPos.x + 14;
    const int y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - th - 12 : screenPos.y + 18;

    // Finally the tip is moved, and if it is too large also shrunk, to keep 8 px from the area's
    // edges.
    return juce::Rectangle<int> (x, y, tw, th).constrainedWithin (parentArea.reduced (8));
}

void TamsioLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = (float) width, h = (float) height;
    constexpr float radius = 9.0f;

    g.setColour (colour (tooltipFill));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, radius);
    g.setColour (withAlphaByte (Palette::accent, 115));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), radius, 1.0f);

    // Lays the text out again at the width actually given, so a tip that had to shrink wraps to
    // fit.
    tooltipLayout (text, w - 24.0f).draw (g, { 12.0f, 9.0f, juce::jmax (w - 24.0f, 0.0f), juce::jmax (h - 18.0f, 0.0f) });
}

juce::Typeface::Ptr TamsioLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The base class is not asked here, so what the shared typeface object returns is final.
    return embeddedTypefaces->getTypefaceForFont (font);
}
