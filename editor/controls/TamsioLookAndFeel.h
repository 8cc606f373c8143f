#pragma once

#include "editor/controls/EmbeddedTypefaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The look of every framework control inside the editor (text buttons,
// labels, bar sliders, the corner resizer, tooltips) in the editor's palette,
// scale and fonts. Three component properties restyle single controls:
// "heroFlip" and "warnStyle" on buttons, "barTitle" on sliders.
class TamsioLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TamsioLookAndFeel();
    ~TamsioLookAndFeel() override;

    // What a text button's drawing depends on.
    struct ButtonState
    {
        bool on = false, hero = false, warn = false, enabled = true, highlighted = false, down = false;

        static ButtonState of (const juce::Button& button, bool highlighted, bool down);
    };

    // A button body: gradient from top to bottom, 1-px outline, corner radius.
    struct BodyLook
    {
        juce::Colour top, bottom, outline;
        float radius;
    };

    static BodyLook textButtonBody (const ButtonState& state);
    static juce::Colour textButtonTextColour (const ButtonState& state);

    // How far a bar slider is filled, 0 to 1, linear in the value; 0 when the
    // range is empty.
    static float barFraction (double value, double minimum, double maximum);

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    juce::Font getLabelFont (juce::Label& label) override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider) override;

    void drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    // "Avenir Next" and the monospaced name resolve to the embedded faces.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

private:
    // Keeps the embedded faces loaded, and resolvable, while the editor lives.
    juce::SharedResourcePointer<EmbeddedTypefaces> embeddedTypefaces;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamsioLookAndFeel)
};
