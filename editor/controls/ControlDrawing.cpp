#include "editor/controls/ControlDrawing.h"

namespace ControlDrawing
{
    juce::Rectangle<float> bodyOf (const juce::Component& component)
    {
        return { 0.0f, 0.0f, (float) component.getWidth(), (float) component.getHeight() };
    }

    juce::Rectangle<float> outlineOf (const juce::Component& component)
    {
        return { 0.5f, 0.5f, juce::jmax ((float) component.getWidth() - 1.0f, 0.0f),
                 juce::jmax ((float) component.getHeight() - 1.0f, 0.0f) };
    }

    void fillGradientBody (juce::Graphics& g, const juce::Component& component,
                           juce::Colour top, juce::Colour bottom, float radius)
    {
        g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float) component.getHeight(), false));
        g.fillRoundedRectangle (bodyOf (component), radius);
    }

    void drawOutline (juce::Graphics& g, const juce::Component& component, juce::Colour colour, float radius)
    {
        g.setColour (colour);
        g.drawRoundedRectangle (outlineOf (component), radius, 1.0f);
    }

    juce::Colour withAlphaByte (std::uint32_t argb, int alpha)
    {
        return juce::Colour (argb).withAlpha ((juce::uint8) alpha);
    }
}
