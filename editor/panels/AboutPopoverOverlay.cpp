/*
 * Covers the editor with a dimming layer and shows a centred card with the logo, product name,
 * credit, version and three links. The resized method works out the card's rectangle from the UI
 * scale and stores it; painting and the outside-click test both read that rectangle, so the scale
 * must be set before layout runs. The close button and a press outside the card end in the same
 * callback. Links hand their address to a function instead of opening it themselves.
 */
#include "editor/panels/AboutPopoverOverlay.h"

#include "editor/TamsioEditor.h"
#include "editor/controls/Palette.h"
#include "editor/controls/UiScale.h"
#include "editor/panels/PanelCard.h"

namespace
{
    constexpr std::uint32_t dimLayer = 0x94000000;
    constexpr PanelCard aboutCard { 0xa6000000, 10.0f, 0xfa0d111e, 14.0f, 0x80, 1.2f };
    constexpr std::uint32_t separatorColour = 0x0bffffff;
    constexpr std::uint32_t markTop = 0xffa890ff, markBottom = 0xff7c5cff;
    constexpr std::uint32_t nameMiddle = 0xffdcd4ff, nameRight = 0xff8f71ff;
    constexpr const char* versionText = TAMSIO_VERSION_STRING;

    // Build settings: the two sites are both the links' texts and their targets.
    constexpr const char* makerHost = TAMSIO_WEB_HOST;
    constexpr const char* productHost = TAMSIO_PRODUCT_HOST;
    constexpr const char* manualPath = "/tamsio/manual";

    juce::URL homePage (const char* host)
    {
        return juce::URL (juce::String ("https://") + host + "/");
    }

    int scaled (float size)
    {
        return juce::roundToInt (size * uiScale);
    }

    // Cuts towards zero, where scaled rounds to the nearest: 12.7 gives 12 here and 13 there. The
    // text rows use it to sit on whole pixels.
    int truncated (float value)
    {
        return static_cast<int> (value);
    }
}

AboutPopoverOverlay::Link::Link (const juce::String& linkText, const juce::URL& target,
                                 const std::function<void (const juce::URL&)>& opener)
    : juce::HyperlinkButton (linkText, target), openLink (opener)
{
}

void AboutPopoverOverlay::Link::clicked()
{
    // The base class's click, which launches the browser, is not called, so with no opener set a
    // click does nothing.
    if (openLink)
        openLink (getURL());
}

// The close label's two bytes are the UTF-8 form of the multiplication sign, U+00D7. They need
// fromUTF8 because juce::String expects plain char literals to be ASCII.
AboutPopoverOverlay::AboutPopoverOverlay (std::function<void()> onCloseToCall)
    : onClose (std::move (onCloseToCall)),
      closeButton (juce::String::fromUTF8 ("\xc3\x97")),
      makerLink (makerHost, homePage (makerHost), onOpenLink),
      siteLink (productHost, homePage (productHost), onOpenLink),
      manualLink ("Tamsio Online Manual", juce::URL (juce::String ("https://") + productHost + manualPath), onOpenLink)
{
    closeButton.onClick = [this]
    {
        // Checked at each click, since the callback may be empty.
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    const std::pair<Link*, std::uint32_t> links[] = { { &makerLink, Palette::lavender },
                                                      { &siteLink, Palette::lavender },
                                                      { &manualLink, Palette::violetLight } };
    for (const auto& [link, colour] : links)
    {
        link->setColour (juce::HyperlinkButton::textColourId, juce::Colour (colour));
        link->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
    for (const auto& [link, colour] : links)
        addAndMakeVisible (*link);
}

AboutPopoverOverlay::~AboutPopoverOverlay() = default;

void AboutPopoverOverlay::mouseDown (const juce::MouseEvent& e)
{
    // Presses on the card's own surface are swallowed, so only the dimmed area around it closes
    // the popover.
    if (! cardBounds.contains (e.x, e.y) && onClose)
        onClose();
}

void AboutPopoverOverlay::resized()
{
    const int w = scaled (410.0f), h = scaled (390.0f);
    // At scale 1 an overlay of 1140 x 800 puts the 410 x 390 card at 365, 205.
    cardBounds = { (getWidth() - w) / 2, (getHeight() - h) / 2, w, h };
    const int x = cardBounds.getX(), y = cardBounds.getY();

    closeButton.setBounds (x + w - scaled (38.0f), y + scaled (10.0f), scaled (28.0f), scaled (28.0f));

    // Leaves 24 px, scaled, on either side of the links.
    const int linkWidth = w - scaled (48.0f);
    const int linkX = x + w / 2 - linkWidth / 2;
    const float fontHeight = 16.5f * uiScale;
    // Fonts are set again on each layout because their height depends on the scale. Passing false
    // stops the button from resizing the font to its own height.
    makerLink.setFont (juce::Font ("Avenir Next", fontHeight, juce::Font::plain), false, juce::Justification::centred);
    siteLink.setFont (juce::Font ("Avenir Next", fontHeight, juce::Font::plain), false, juce::Justification::centred);
    manualLink.setFont (juce::Font ("Avenir Next", fontHeight, juce::Font::bold), false, juce::Justification::centred);

    const int linkHeight = scaled (32.0f);
    makerLink.setBounds (linkX, y + scaled (192.0f), linkWidth, linkHeight);
    // At scale 1 the first link covers 192 to 224 below the card's top, and this one starts at 226
    // after a 2 px gap.
    siteLink.setBounds (linkX, y + scaled (192.0f) + linkHeight + juce::roundToInt (uiScale + uiScale), linkWidth, linkHeight);
    // Placed from the card's bottom edge, unlike the two links above it.
    manualLink.setBounds (linkX, y + h - scaled (56.0f), linkWidth, linkHeight + scaled (4.0f));
}

void AboutPopoverOverlay::paint (juce::Graphics& g)
{
    // Painted from back to front: the dimming layer and the card must come before the contents
    // they lie behind.
    g.fillAll (juce::Colour (dimLayer));
    aboutCard.paint (g, cardBounds);
    paintMark (g);
    paintProductName (g);
    paintTexts (g);
}

void AboutPopoverOverlay::paintMark (juce::Graphics& g) const
{
    const float s = uiScale;
    const auto card = cardBounds.toFloat();
    // A 68 px square at scale 1, centred across the card by stepping back half its width, 34.
    const juce::Rectangle<float> box (card.getCentreX() - 34.0f * s, card.getY() + 26.0f * s, 68.0f * s, 68.0f * s);
    const auto mark = TamsioEditor::createLogoPath (box);
    if (g.getClipBounds().isEmpty() || mark.isEmpty())
        return;

    g.setGradientFill (juce::ColourGradient (juce::Colour (markTop), box.getX(), box.getY(),
                                             juce::Colour (markBottom), box.getX(), box.getBottom(), false));
    g.fillPath (mark);
}

void AboutPopoverOverlay::paintProductName (juce::Graphics& g) const
{
    const float s = uiScale;
    const auto card = cardBounds.toFloat();
    const juce::Font font = juce::Font ("Avenir Next", "Heavy", 24.0f * s).withExtraKerningFactor (0.08f);

    juce::GlyphArrangement glyphs;
    // Laid out at the origin only to obtain the outlines; the real position follows once their
    // size is known.
    glyphs.addLineOfText (font, "TAMSIO", 0.0f, 0.0f);
    juce::Path name;
    glyphs.createPath (name);
    if (name.isEmpty())
        return;

    const auto bounds = name.getBounds();
    // Centres the visible shapes, not the line of text, so font metrics and side spacing do not
    // push the name off centre.
    name.applyTransform (juce::AffineTransform::translation (card.getCentreX() - bounds.getCentreX(),
                                                             card.getY() + 116.0f * s - bounds.getCentreY()));
    // Measured again after the move, because the gradient must run between the name's final left
    // and right edges.
    const auto placed = name.getBounds();

    juce::ColourGradient fill (juce::Colour (Palette::white), placed.getX(), placed.getCentreY(),
                               juce::Colour (nameRight), placed.getRight(), placed.getCentreY(), false);
    fill.addColour (0.48, juce::Colour (nameMiddle));
    g.setGradientFill (fill);
    g.fillPath (name);
}

void AboutPopoverOverlay::paintTexts (juce::Graphics& g) const
{
    const float s = uiScale;
    const auto card = cardBounds.toFloat();
    const float x = card.getX(), y = card.getY(), w = card.getWidth();

    g.setColour (juce::Colour (Palette::textOff));
    g.setFont (juce::Font ("Avenir Next", 16.5f * s, juce::Font::plain));
    // Top and height are truncated to whole pixels, which keeps the row from starting between two
    // pixels at fractional scales.
    g.drawText ("Created by Orlenby", juce::Rectangle<float> (x, static_cast<float> (truncated (y + 138.0f * s)), w,
                                                             static_cast<float> (truncated (26.0f * s))),
                juce::Justification::centred, true);

    const float left = x + 28.0f * s, right = x + w - 28.0f * s;
    // Skips the line when the card is too narrow for both 28 px insets.
    if (right > left)
    {
        g.setColour (juce::Colour (separatorColour));
        // The separator is 1 px thick at every scale; only its position and insets grow.
        g.fillRect (juce::Rectangle<float> (left, static_cast<float> (truncated (y + 272.0f * s)), right - left, 1.0f));
    }

    g.setColour (juce::Colour (Palette::grey));
    g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 15.0f * s, juce::Font::plain));
    g.drawText (juce::String ("Version ") + versionText,
                juce::Rectangle<float> (x, static_cast<float> (truncated (y + 286.0f * s)), w,
                                        static_cast<float> (truncated (26.0f * s))),
                juce::Justification::centred, true);
}
