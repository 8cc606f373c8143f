#include "editor/TamsioEditor.h"

#include "editor/controls/ControlDrawing.h"
#include "editor/controls/Palette.h"
#include "editor/controls/ShapeClip.h"
#include "editor/controls/UiScale.h"

#include <algorithm>
#include <tuple>

namespace
{
    // Height of the header in pixels; paintHeader cuts it down for a window that is shorter.
    constexpr int headerBand = 56;
    // Used both for the card fill and for the area excluded from the background. The two must
    // agree: an exclusion with smaller corners than the fill would leave corner pixels that
    // neither of them paints.
    constexpr int cardRadius = 10;

    const juce::Colour windowTop { 0xff090c14 };
    const juce::Colour windowBottom { 0xff0c101b };
    const juce::Colour headerTop { 0xff101523 };
    // White at alpha 0x18, 24 of 255 or about 9 percent, so the line tints whatever lies under it.
    const juce::Colour restingLine { 0x18ffffff };
    const juce::Colour idleLine { 0x0bffffff };
    // Both card faces must stay fully opaque (alpha ff), because paintHeader leaves the background
    // undrawn beneath them.
    const juce::Colour litCard { 0xff0f1422 };
    const juce::Colour unlitCard { 0xff0a0d16 };
    const juce::Colour cardHighlight { 0x16ffffff };
    const juce::Colour markViolet { 0xff8f71ff };
    const juce::Colour markTop { 0xffa890ff };
    const juce::Colour markBottom { 0xff7c5cff };
    const juce::Colour titleMiddle { 0xffdcd4ff };

    // Centred in the header band: 12 pixels above, 32 for the mark and 12 below make 56.
    const juce::Rectangle<float> markArea { 16.0f, 12.0f, 32.0f, 32.0f };
    const juce::Point<float> titleBaseline { 57.0f, 36.5f };

    // Replaces the alpha of the colour instead of multiplying it. The byte type picks the 0 to 255
    // overload of withAlpha, not the one that takes a fraction; 0x2e, for example, is 46 of 255,
    // about 18 percent.
    juce::Colour paletteWithAlpha (std::uint32_t colour, std::uint8_t alpha)
    {
        return juce::Colour (colour).withAlpha (alpha);
    }

    // A box's outline runs half a pixel inside its fill.
    juce::Rectangle<float> outlineOf (juce::Rectangle<float> box)
    {
        // A one pixel stroke is centred on its path, so the inset keeps it within the fill: a box
        // from x 10 to 110 gives a path from 10.5 to 109.5, whose stroke covers exactly 10 to 110.
        // The clamp stops a box under one pixel from getting a negative size.
        return { box.getX() + 0.5f, box.getY() + 0.5f, std::max (0.0f, box.getWidth() - 1.0f), std::max (0.0f, box.getHeight() - 1.0f) };
    }

    // Fills with whatever colour or gradient is current in g, so callers must set that just before
    // the call. The outline colour is a parameter because it has to replace that fill halfway
    // through.
    void fillAndOutline (juce::Graphics& g, juce::Rectangle<float> box, float radius, juce::Colour outline)
    {
        const ShapeClip clip (g, box);
        g.fillRoundedRectangle (box, radius);
        g.setColour (outline);
        g.drawRoundedRectangle (outlineOf (box), radius, 1.0f);
    }

    // Both end points share one x, so the colour changes with y alone.
    juce::ColourGradient verticalGradient (juce::Colour top, juce::Colour bottom, float x, float y, float height)
    {
        return juce::ColourGradient (top, x, y, bottom, x, y + height, false);
    }

    // A vertical gradient over a whole rectangle, drawn as solid pixel rows:
    // the same colours as the renderer's gradient fill, at a fraction of its
    // cost over a window-sized area. Neighbouring rows of the same colour are
    // one fill where user pixels are device pixels; at any other scale each
    // row stays a fill of its own, so rows still meet inside device pixels as
    // they always did.
    void fillVerticalGradient (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour top, juce::Colour bottom)
    {
        // Rows outside the clip are skipped, but proportions are still counted from the top of the
        // full area, so a partial repaint gives a row the same colour as a full one.
        const auto rows = area.getIntersection (g.getClipBounds());
        const auto height = static_cast<float> (area.getHeight());
        const bool mergeRows = g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
        const auto colourOfRow = [&] (int y)
        {
            // Samples at the middle of the row: in a 56 pixel band the first row lies at 0.5 / 56,
            // about 0.009, and the last at 55.5 / 56, about 0.991. An area without height has no
            // rows, so this division is not reached.
            const float proportion = (static_cast<float> (y - area.getY()) + 0.5f) / height;
            return top.interpolatedWith (bottom, proportion);
        };

        // The step is missing from the loop header because y jumps to the end of the run just
        // filled; end starts at y + 1, so the loop always advances.
        for (int y = rows.getY(); y < rows.getBottom();)
        {
            const auto colour = colourOfRow (y);
            int end = y + 1;
            while (mergeRows && end < rows.getBottom() && colourOfRow (end) == colour)
                ++end;

            g.setColour (colour);
            g.fillRect (rows.getX(), y, rows.getWidth(), end - y);
            y = end;
        }
    }

    // The same pixels as one rounded fill: only the bands with the rounded
    // corners go through the path renderer, the straight middle is a plain
    // rectangle.
    void fillRoundedCard (juce::Graphics& g, juce::Rectangle<int> card, float radius)
    {
        // Half the height is the limit, so the two bands cannot overlap on a low card: at height
        // 12 each band is 6 and the middle is empty, while at height 60 the bands are 10 and the
        // middle is 40.
        const int band = std::min (cardRadius, card.getHeight() / 2);
        auto middle = card;
        // Each call also cuts its band off middle. The braced list is evaluated left to right, so
        // the bottom band comes from what the top one left over.
        for (const auto& edge : { middle.removeFromTop (band), middle.removeFromBottom (band) })
        {
            const juce::Graphics::ScopedSaveState keepClip (g);
            g.reduceClipRegion (edge);
            // Draws the whole card and lets the clip pick the band; rounding the band alone would
            // put round corners on its inner edge too.
            g.fillRoundedRectangle (card.toFloat(), radius);
        }
        g.fillRect (middle);
    }

    // Two crossing rectangles cover the card except for a square at each corner. A card of 200 by
    // 100 loses 180 by 100 and 200 by 80, which leaves four 10 by 10 squares where the background
    // must still show around the rounding.
    void excludeCardInterior (juce::Graphics& g, juce::Rectangle<int> card)
    {
        g.excludeClipRegion (card.reduced (cardRadius, 0));
        g.excludeClipRegion (card.reduced (0, cardRadius));
    }

    // Lays a translucent stroke down first as a soft rim, then the gradient fill over it, which
    // hides the inner half of the stroke.
    void paintProductMark (juce::Graphics& g)
    {
        const auto mark = TamsioEditor::createLogoPath (markArea);
        if (g.getClipBounds().isEmpty() || mark.isEmpty())
            return;

        // The rounded stroke reaches half its width outside the mark.
        constexpr float strokeWidth = 2.6f;
        const ShapeClip clip (g, mark.getBounds().expanded (strokeWidth * 0.5f));
        g.setColour (markViolet.withAlpha (static_cast<std::uint8_t> (0x38)));
        g.strokePath (mark, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        auto fill = verticalGradient (markTop, markBottom, markArea.getX(), markArea.getY(), markArea.getHeight());
        // The middle stop falls at 12 + 0.45 * 32, about y 26.4.
        fill.addColour (0.45, markViolet);
        g.setGradientFill (fill);
        g.fillPath (mark);
    }

    // The text is turned into a path so that its real outline can be measured: the gradient then
    // runs exactly from the left edge of the first letter to the right edge of the last, whatever
    // font the system supplies.
    void paintTitle (juce::Graphics& g)
    {
        juce::Font font ("Avenir Next", "Heavy", 22.0f);
        // Extra spacing is a share of the font height, here 0.08 * 22 or about 1.8 pixels per
        // letter.
        font.setExtraKerningFactor (0.08f);

        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, "TAMSIO", titleBaseline.x, titleBaseline.y);
        juce::Path title;
        glyphs.createPath (title);

        const auto bounds = title.getBounds();
        const ShapeClip clip (g, bounds);
        juce::ColourGradient fill (juce::Colour (Palette::white), bounds.getX(), bounds.getCentreY(),
                                   markViolet, bounds.getRight(), bounds.getCentreY(), false);
        fill.addColour (0.48, titleMiddle);
        g.setGradientFill (fill);
        g.fillPath (title);
    }
}

// The shape is built in its own coordinates, x 172 to 852 and y 172 to 838, and scaled at the end,
// so the numbers below matter only relative to one another. In a 32 pixel square the width
// decides: 32 / 680 is about 0.047, giving a height of about 31.3 that is centred in the area.
juce::Path TamsioEditor::createLogoPath (juce::Rectangle<float> area)
{
    juce::Path mark;
    mark.startNewSubPath (172.0f, 360.0f);
    // Angles count clockwise from twelve o'clock, so this half circle runs from the left point
    // (172, 360) over the top to (272, 360), joining the sub-path already begun.
    mark.addCentredArc (222.0f, 360.0f, 50.0f, 50.0f, 0.0f, -juce::MathConstants<float>::halfPi,
                        juce::MathConstants<float>::halfPi);
    mark.lineTo (272.0f, 695.0f);
    mark.lineTo (172.0f, 838.0f);
    mark.closeSubPath();

    // The corner radius of 50 is half the bar width, which makes both ends half circles.
    for (const auto& bar : { juce::Rectangle<float> (317.0f, 210.0f, 100.0f, 490.0f),
                             juce::Rectangle<float> (462.0f, 172.0f, 100.0f, 528.0f),
                             juce::Rectangle<float> (607.0f, 240.0f, 100.0f, 460.0f),
                             juce::Rectangle<float> (752.0f, 335.0f, 100.0f, 330.0f) })
        mark.addRoundedRectangle (bar, 50.0f);

    mark.applyTransform (mark.getTransformToScaleToFit (area, true, juce::Justification::centred));
    return mark;
}

// Also used for the hero and fine-tune cards, which are passed as lit whatever the master says.
void TamsioEditor::drawModuleCard (juce::Graphics& g, juce::Rectangle<int> area, bool lit)
{
    constexpr auto radius = static_cast<float> (cardRadius);
    g.setColour (lit ? litCard : unlitCard);
    fillRoundedCard (g, area, radius);

    // The highlight is inset by 10 on both sides to stay clear of the rounded corners; the width
    // test keeps its length above zero. It lies one row down, under the outline.
    if (lit && area.getWidth() > 20)
    {
        g.setColour (cardHighlight);
        g.fillRect (static_cast<float> (area.getX() + 10), static_cast<float> (area.getY() + 1),
                    static_cast<float> (area.getWidth() - 20), 1.0f);
    }

    ControlDrawing::drawBoxOutline (g, area, lit ? restingLine : idleLine, radius);
}

// Spreads seven bars over equal slots, centred on the middle line of the area. heightScale shrinks
// the bars without moving them. The table must keep as many entries as the loop and the slot
// division count.
void TamsioEditor::drawBarsIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float heightScale)
{
    static constexpr float relativeHeights[] = { 0.25f, 0.55f, 0.9f, 0.45f, 1.0f, 0.65f, 0.3f };
    const float slot = area.getWidth() / 7.0f;
    // At a width of 17 a slot is about 2.43 and 52 percent of it only 1.26, so the 1.5 minimum
    // applies; at 22 the bar is about 1.63 wide.
    const float barWidth = std::max (slot * 0.52f, 1.5f);
    const float centreY = area.getY() + area.getHeight() * 0.5f;

    // The bars stay inside the area but for their least height and width,
    // which the clip's margin holds.
    const ShapeClip clip (g, area);
    g.setColour (colour);
    for (int i = 0; i < 7; ++i)
    {
        const float height = std::max (area.getHeight() * relativeHeights[i] * heightScale, 2.0f);
        g.fillRoundedRectangle (area.getX() + slot * static_cast<float> (i) + (slot - barWidth) * 0.5f,
                                centreY - height * 0.5f, barWidth, height, barWidth * 0.5f);
    }
}

void TamsioEditor::paint (juce::Graphics& g)
{
    if (ShapeClip::pixelAligned (g))
        paintFromBackingImage (g);
    else
        paintBacking (g);
}

// The backing is drawn whole into an opaque image and copied into every
// repaint: everything it draws is opaque, so a copy at whole-pixel offsets
// gives exactly the pixels of the whole drawing, whatever the repaint's clip,
// at the cost of a plain copy. Inside the covered boxes, which the drawing
// leaves alone, the copy is painted over by the opaque children. The image is
// drawn whole again on any change: a drawing cut to a few boxes would not
// give the same edge pixels.
void TamsioEditor::paintFromBackingImage (juce::Graphics& g)
{
    auto state = backingState();
    if (backingImage.isNull() || state != backingImageState)
    {
        backingImage = juce::Image (juce::Image::RGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true,
                                    juce::SoftwareImageType());
        juce::Graphics image (backingImage);
        paintBacking (image);
        backingImageState = std::move (state);
    }

    g.drawImageAt (backingImage, 0, 0);
}

void TamsioEditor::paintBacking (juce::Graphics& g)
{
    const bool masterOn = masterButton.getToggleState();
    const juce::Graphics::ScopedSaveState keepClip (g);
    excludeCoveredBoxes (g);
    paintHeader (g);
    drawModuleCard (g, heroArea, true);
    paintHeroCard (g, masterOn);
    paintStatusPillBacking (g, masterOn);
    paintModuleCards (g, masterOn);
    paintCaptureStatusBacking (g);
}

void TamsioEditor::paintHeader (juce::Graphics& g)
{
    const int band = std::min (layoutArea.getHeight(), headerBand);
    {
        // The opaque cards cover all of their area but the rounded corners,
        // so the background is drawn only where it shows.
        const juce::Graphics::ScopedSaveState keepClip (g);
        for (const auto& card : cardAreas)
            excludeCardInterior (g, card);
        excludeCardInterior (g, heroArea);
        fillVerticalGradient (g, getLocalBounds(), windowTop, windowBottom);
    }
    fillVerticalGradient (g, { 0, 0, layoutArea.getWidth(), band }, headerTop, windowTop);
    if (layoutArea.getWidth() > 0)
    {
        g.setColour (restingLine);
        g.fillRect (0, band - 1, layoutArea.getWidth(), 1);
    }

    paintProductMark (g);
    paintTitle (g);

    if (presetBlockArea.getWidth() > 0 && presetBlockArea.getHeight() > 0)
    {
        g.setColour (juce::Colour (Palette::panel));
        fillAndOutline (g, presetBlockArea.toFloat(), 8.0f, restingLine);
    }
}

// The legends over the waveform: the one of what is heard is the bright one.
void TamsioEditor::paintHeroCard (juce::Graphics& g, bool masterOn)
{
    const auto hx = static_cast<float> (heroArea.getX());
    const auto hy = static_cast<float> (heroArea.getY());
    const auto legendFont = scaledFont (12.5f, true);
    g.setFont (legendFont);

    drawBarsIcon (g, { hx + 13.0f, hy + 10.5f, 17.0f, 11.0f },
                  juce::Colour (masterOn ? 0xebffffff : 0xb2ffffff), 0.78f);
    // Set after the icon, which chooses a colour of its own. With the master on the processed
    // sound is heard, so this legend steps back to textOff and the other takes the full text
    // colour; with it off this one is bright and the other dim.
    g.setColour (juce::Colour (masterOn ? Palette::textOff : Palette::text));
    g.drawText ("ORIGINAL", juce::Rectangle<float> (hx + 35.0f, hy + 4.0f, 82.0f, 24.0f),
                juce::Justification::centredLeft, true);

    drawBarsIcon (g, { hx + 120.0f, hy + 8.5f, 22.0f, 15.0f },
                  juce::Colour (masterOn ? Palette::violetLight : Palette::dim), 1.0f);
    g.setColour (juce::Colour (masterOn ? Palette::text : Palette::dim));
    g.drawText ("PROCESSED", juce::Rectangle<float> (hx + 148.0f, hy + 4.0f, 102.0f, 24.0f),
                juce::Justification::centredLeft, true);
}

// Two looks: a violet gradient with a glow when the master is on and the spec passes, otherwise a
// faint neutral box. The text itself belongs to the statusPill label.
void TamsioEditor::paintStatusPillBacking (juce::Graphics& g, bool masterOn)
{
    constexpr float radius = 7.0f;
    const auto pill = statusPill.getBounds().toFloat();

    // A relaxed load is enough, since no other data is read on the strength of this flag.
    if (masterOn && processorRef.meterReadings.specPass.load (std::memory_order_relaxed))
    {
        // The glow reaches 1.5 pixels beyond the pill on each side, so the clip has to be wider
        // than the pill.
        const ShapeClip clip (g, pill.expanded (1.5f));
        g.setColour (paletteWithAlpha (Palette::lavender, 0x2e));
        g.fillRoundedRectangle (pill.getX() - 1.5f, pill.getY() - 1.5f, std::max (0.0f, pill.getWidth() + 3.0f),
                                std::max (0.0f, pill.getHeight() + 3.0f), 8.0f);
        // Stays the current fill until fillAndOutline uses it.
        g.setGradientFill (verticalGradient (paletteWithAlpha (Palette::lavender, 0x7a), paletteWithAlpha (Palette::accent, 0x47),
                                             pill.getX(), pill.getY(), pill.getHeight()));
        fillAndOutline (g, pill, radius, paletteWithAlpha (Palette::lavender, 0xd9));
        return;
    }

    g.setColour (juce::Colour (0x09ffffff));
    fillAndOutline (g, pill, radius, restingLine);
}

// A module card is lit while the master and its module are on; the denoise
// card also while a capture runs.
void TamsioEditor::paintModuleCards (juce::Graphics& g, bool masterOn)
{
    const bool learning = processorRef.noiseLearnState.load() == static_cast<int> (NoiseLearnState::Learning);
    for (size_t card = 0; card < cardAreas.size(); ++card)
        drawModuleCard (g, cardAreas[card], cardLit (card, masterOn, learning));
}

bool TamsioEditor::cardLit (size_t card, bool masterOn, bool learning) const
{
    const ModuleTitleButton* const titles[] = { &declickTitle, &denoiseTitle, &eqTitle, &levelTitle,
                                                &deessTitle, &gateTitle, &outputTitle };
    if (card == EditorLayout::fineTuneCard)
        return true;
    const bool on = titles[card]->getToggleState() || (card == EditorLayout::denoiseCard && learning);
    return masterOn && on;
}

TamsioEditor::BackingState TamsioEditor::backingState()
{
    const bool learning = processorRef.noiseLearnState.load() == static_cast<int> (NoiseLearnState::Learning);
    BackingState state;
    state.bounds = getLocalBounds();
    state.layout = layoutArea;
    state.hero = heroArea;
    state.presetBlock = presetBlockArea;
    state.pill = statusPill.getBounds();
    state.captureStatus = denoiseStatusLabel.getBounds();
    state.cards = cardAreas;
    state.masterOn = masterButton.getToggleState();
    for (size_t card = 0; card < cardAreas.size(); ++card)
        state.litCards[card] = cardLit (card, state.masterOn, learning);
    state.specPass = processorRef.meterReadings.specPass.load (std::memory_order_relaxed);
    state.captureHighlighted = learning || processorRef.meterReadings.hasNoiseProfile.load (std::memory_order_relaxed);
    state.scale = uiScale;
    state.coveredParts = coveredParts (getLocalBounds());
    return state;
}

namespace
{
    bool sameRectangles (const juce::RectangleList<int>& a, const juce::RectangleList<int>& b)
    {
        return a.getNumRectangles() == b.getNumRectangles() && std::equal (a.begin(), a.end(), b.begin());
    }
}

std::optional<juce::RectangleList<int>> TamsioEditor::BackingState::changedAreas (const BackingState& earlier) const
{
    const bool sameLayout = std::tie (bounds, layout, hero, presetBlock, pill, captureStatus, cards, scale, masterOn)
                         == std::tie (earlier.bounds, earlier.layout, earlier.hero, earlier.presetBlock, earlier.pill,
                                      earlier.captureStatus, earlier.cards, earlier.scale, earlier.masterOn);
    if (! sameLayout || ! sameRectangles (coveredParts, earlier.coveredParts))
        return std::nullopt;

    juce::RectangleList<int> areas;
    for (size_t card = 0; card < cards.size(); ++card)
        if (litCards[card] != earlier.litCards[card])
            areas.add (cards[card]);
    // The pill's glow reaches 1.5 pixels outside it.
    if (specPass != earlier.specPass)
        areas.add (pill.expanded (2));
    if (captureHighlighted != earlier.captureHighlighted)
        areas.add (captureStatus);
    return areas;
}

bool TamsioEditor::BackingState::operator== (const BackingState& other) const
{
    return std::tie (bounds, layout, hero, presetBlock, pill, captureStatus, cards, litCards, masterOn, specPass,
                     captureHighlighted, scale)
               == std::tie (other.bounds, other.layout, other.hero, other.presetBlock, other.pill, other.captureStatus,
                            other.cards, other.litCards, other.masterOn, other.specPass, other.captureHighlighted, other.scale)
        && sameRectangles (coveredParts, other.coveredParts);
}

// Shows the accent look during a capture and also afterwards, as long as a noise profile exists.
// The master has no say here, unlike for the denoise card around it.
void TamsioEditor::paintCaptureStatusBacking (juce::Graphics& g)
{
    constexpr float radius = 6.5f;
    const auto box = denoiseStatusLabel.getBounds().toFloat();
    const bool learning = processorRef.noiseLearnState.load() == static_cast<int> (NoiseLearnState::Learning);

    if (learning || processorRef.meterReadings.hasNoiseProfile.load (std::memory_order_relaxed))
    {
        g.setGradientFill (verticalGradient (paletteWithAlpha (Palette::accent, 0x42), paletteWithAlpha (Palette::violetDeep, 0x1f),
                                             box.getX(), box.getY(), box.getHeight()));
        fillAndOutline (g, box, radius, paletteWithAlpha (Palette::accent, 0x73));
        return;
    }

    g.setColour (juce::Colour (Palette::panel));
    fillAndOutline (g, box, radius, idleLine);
}

// Every framed view first fills its bounds with the opaque panel colour
// (drawViewFrame), and every slider's track fills the slider area of its
// layout with an opaque gradient (corners of 4 to 8 px), so whatever the
// window draws there is painted over.
std::vector<TamsioEditor::CoveredBox> TamsioEditor::coveredBoxes()
{
    std::vector<CoveredBox> boxes;
    // The casts give the braced list one element type. deEssPad is held through a pointer that may
    // be empty, hence the null test.
    for (const juce::Component* view : { static_cast<juce::Component*> (&waveformView), static_cast<juce::Component*> (&clickSparkView),
                                         static_cast<juce::Component*> (&noiseProfileView), static_cast<juce::Component*> (&eqCurveView),
                                         static_cast<juce::Component*> (&lufsMeter), static_cast<juce::Component*> (&levelGrMeter),
                                         static_cast<juce::Component*> (deEssPad.get()), static_cast<juce::Component*> (&outputMeter),
                                         static_cast<juce::Component*> (&limiterGrMeter), static_cast<juce::Component*> (&specChecklist) })
        if (view != nullptr)
            boxes.push_back ({ view, view->getBounds() });

    // Sliders are found by type among the direct children, so a new one is included without an
    // entry here.
    for (auto* child : getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            boxes.push_back ({ slider, slider->getLookAndFeel().getSliderLayout (*slider).sliderBounds + slider->getPosition() });

    return boxes;
}

// A covered box counts without its rounded corners, and without the column at
// the right end of the child's clip when the box reaches it: the renderer pins
// the fill's right edge inside that column, which leaves it a shade short of
// opaque.
void TamsioEditor::excludeCoveredBoxes (juce::Graphics& g)
{
    if (! ShapeClip::pixelAligned (g))
        return;
    for (const auto& part : coveredParts (g.getClipBounds()))
        g.excludeClipRegion (part);
}

juce::RectangleList<int> TamsioEditor::coveredParts (juce::Rectangle<int> clip)
{
    juce::RectangleList<int> parts;
    for (const auto& covered : coveredBoxes())
    {
        const auto& owner = *covered.owner;
        if (! owner.isVisible() || owner.isTransformed() || owner.getAlpha() < 1.0f || owner.getNumChildComponents() > 0
            || owner.getComponentEffect() != nullptr || owner.getCachedComponentImage() != nullptr)
            continue;

        const auto ownerClip = owner.getBounds().getIntersection (clip);
        auto box = covered.box.getIntersection (owner.getBounds());
        if (box.getRight() >= ownerClip.getRight())
            box.setRight (ownerClip.getRight() - 1);

        constexpr int r = coveredCornerRadius;
        for (const auto& part : { box.reduced (r, 0), box.reduced (0, r) })
            if (! part.isEmpty())
                parts.add (part);
    }
    return parts;
}
