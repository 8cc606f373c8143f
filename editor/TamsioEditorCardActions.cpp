#include "editor/TamsioEditor.h"

#include "engine/NoiseLearnState.h"

namespace
{
    // A file of that name was there before the extension was forced: the user
    // never saw the name that is about to be replaced.
    bool replacesUnseenFile (const juce::File& chosen, const juce::File& target)
    {
        return target != chosen && target.exists();
    }
}

void TamsioEditor::captureClicked()
{
    if (processorRef.noiseLearnState.load() == static_cast<int> (NoiseLearnState::Learning))
        processorRef.stopNoiseLearning();
    else
        processorRef.startNoiseLearning();
}

std::unique_ptr<NoiseFileDialog> TamsioEditor::createNoiseFileChooser (const juce::String& title,
                                                                       const juce::File& initialLocation)
{
    if (noiseFileDialogFactory)
        return noiseFileDialogFactory (title, initialLocation);
    return std::make_unique<NoiseFileDialog> (title, initialLocation);
}

// Without an installed profile there is nothing to save: the denoiser's
// prepared profile is all zeros, which must not be written as if it were one.
void TamsioEditor::saveNoiseProfileClicked()
{
    if (! processorRef.meterReadings.hasNoiseProfile.load())
    {
        showNotice ("No Noise Profile", "Capture or load a noise profile before saving it.");
        return;
    }

    noiseFileChooser = createNoiseFileChooser ("Save Noise Profile", TamsioProcessor::getPresetsFolder());
    noiseFileChooser->launch (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis = juce::Component::SafePointer<TamsioEditor> (this)] (const juce::File& chosen)
                              {
                                  if (safeThis != nullptr)
                                      safeThis->saveNoiseProfileTo (chosen);
                              });
}

// The saved file always has the extension ".tsnoise": a typed extension is
// replaced, a name without one gets it.
void TamsioEditor::saveNoiseProfileTo (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty() || chosen.isDirectory())
        return;

    const auto target = chosen.withFileExtension ("tsnoise");
    if (! replacesUnseenFile (chosen, target))
    {
        writeNoiseProfile (target);
        return;
    }

    askToReplace ("Replace Noise Profile?", target.getFileName(), [this, target] { writeNoiseProfile (target); });
}

void TamsioEditor::writeNoiseProfile (const juce::File& target)
{
    // The profile may have gone while the dialog was open (a restored state).
    if (processorRef.meterReadings.hasNoiseProfile.load())
        processorRef.saveNoiseProfileFile (target);
}

void TamsioEditor::loadNoiseProfileClicked()
{
    noiseFileChooser = createNoiseFileChooser ("Load Noise Profile", TamsioProcessor::getPresetsFolder());
    noiseFileChooser->launch (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis = juce::Component::SafePointer<TamsioEditor> (this)] (const juce::File& chosen)
                              {
                                  // Any extension is accepted; the dialog's pattern only filters its list.
                                  if (safeThis != nullptr && chosen.existsAsFile())
                                      safeThis->processorRef.loadNoiseProfileFile (chosen);
                              });
}

void TamsioEditor::resetCurveClicked()
{
    processorRef.resetToneEqCurves();
}

void TamsioEditor::levelModeClicked (int mode)
{
    processorRef.selectLevelMode (mode);
}

// A full gesture even when the value does not change, so the host records the click.
void TamsioEditor::sendParameterGesture (juce::RangedAudioParameter* parameter, float value)
{
    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->getNormalisableRange().convertTo0to1 (value));
    parameter->endChangeGesture();
}

void TamsioEditor::deEssVoiceClicked (float frequencyHz)
{
    sendParameterGesture (deessFreqParam, frequencyHz);
}

void TamsioEditor::limiterSpeedClicked (int speed)
{
    sendParameterGesture (processorRef.valueTreeState.getParameter ("limiterSpeed"), static_cast<float> (speed));
}

void TamsioEditor::toggleFineTuneMode()
{
    fineTuneMode = ! fineTuneMode;
    applyViewMode();
}
