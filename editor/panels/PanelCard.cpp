/*
 * Paints a popover card back to front, so the shifted shadow shows only where the fill leaves it
 * uncovered.
 */
#include "editor/panels/PanelCard.h"

#include "editor/controls/Palette.h"

const PanelCard PanelCard::popover { 0x8c000000, 8.0f, 0xf70c101c, 11.0f, 0x66, 1.0f };

void PanelCard::paint (juce::Graphics& g, juce::Rectangle<int> bounds) const
{
    const auto card = bounds.toFloat();
    g.setColour (juce::Colour (shadowColour));
    g.fillRoundedRectangle (card.translated (0.0f, shadowOffset), cornerRadius);
    g.setColour (juce::Colour (fillColour));
    g.fillRoundedRectangle (card, cornerRadius);
    g.setColour (juce::Colour (Palette::accent).withAlpha (outlineAlpha));
    // The half-pixel inset keeps the 1 px stroke, which is centred on its path, inside the card.
    g.drawRoundedRectangle (card.getX() + 0.5f, card.getY() + 0.5f, juce::jmax (card.getWidth() - 1.0f, 0.0f),
                            juce::jmax (card.getHeight() - 1.0f, 0.0f), cornerRadius, outlineWidth);
}
