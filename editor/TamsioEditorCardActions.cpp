#include "editor/TamsioEditor.h"

void TamsioEditor::captureClicked() {}

void TamsioEditor::saveNoiseProfileClicked() {}

void TamsioEditor::loadNoiseProfileClicked() {}

void TamsioEditor::resetCurveClicked() {}

void TamsioEditor::levelModeClicked (int mode)
{
    juce::ignoreUnused (mode);
}

void TamsioEditor::deEssVoiceClicked (float frequencyHz)
{
    juce::ignoreUnused (frequencyHz);
}

void TamsioEditor::limiterSpeedClicked (int speed)
{
    juce::ignoreUnused (speed);
}

void TamsioEditor::toggleFineTuneMode()
{
    fineTuneMode = ! fineTuneMode;
    applyViewMode();
}
