#include "editor/TamsioEditor.h"

void TamsioEditor::buildHeader()
{
    addAndMakeVisible (masterButton);
    addAndMakeVisible (monoButton);
    masterAttachment = std::make_unique<ButtonAttachment> (processorRef.valueTreeState, "masterActive", masterButton);
    monoAttachment = std::make_unique<ButtonAttachment> (processorRef.valueTreeState, "monoCheck", monoButton);
    for (juce::Component* button : { static_cast<juce::Component*> (&prevPresetButton), static_cast<juce::Component*> (&nextPresetButton),
                                     static_cast<juce::Component*> (&presetTrigger), static_cast<juce::Component*> (&undoButton),
                                     static_cast<juce::Component*> (&redoButton), static_cast<juce::Component*> (&settingsButton) })
        addAndMakeVisible (button);
}

void TamsioEditor::buildHeroLabels() {}

void TamsioEditor::buildModules() {}

void TamsioEditor::setRemainingTooltips() {}

void TamsioEditor::applyViewMode() {}

void TamsioEditor::setupBarSlider (juce::Slider& slider, const juce::String& caption, const juce::String& parameterId)
{
    juce::ignoreUnused (caption, parameterId);
    addAndMakeVisible (slider);
}

void TamsioEditor::setupCeilingSlider (juce::Slider& slider)
{
    addAndMakeVisible (slider);
}

void TamsioEditor::setupReadoutLabel (juce::Label& label, std::uint32_t colour)
{
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
    addAndMakeVisible (label);
}

void TamsioEditor::setupCaptionLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    addAndMakeVisible (label);
}
