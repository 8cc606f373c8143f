#include "editor/controls/TamsioLookAndFeel.h"

#include "editor/controls/Palette.h"

TamsioLookAndFeel::TamsioLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xff090c14));
    setColour (juce::Label::textColourId, juce::Colour (Palette::text));
    setColour (juce::TextButton::buttonColourId, juce::Colour (Palette::buttonBody));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (Palette::accent));
    setColour (juce::TextButton::textColourOffId, juce::Colour (Palette::textOff));
    setColour (juce::TextButton::textColourOnId, juce::Colour (Palette::white));
}

TamsioLookAndFeel::~TamsioLookAndFeel() = default;
