/*
 * Ties the plug-in's parameters to the host and to the rest of the processor. Construction creates
 * the parameters, caches typed pointers to them and then listens for edits. A change made in code
 * goes from setParameterValue through sendGesture; the end of that gesture reaches
 * ParamDirtyWatcher, which calls notifyHostStateChanged so that the host knows its saved state is
 * out of date. Requests from other threads are left in flags and carried out by handleAsyncUpdate
 * on the message thread.
 */
#include "engine/TamsioProcessor.h"
#include "editor/TamsioEditor.h"

namespace
{
    // Null when the id is unknown or the parameter has another type, so an entry that disagrees
    // with createParameterLayout stops a debug build here.
    template <typename ParameterType>
    ParameterType* lookUp (juce::AudioProcessorValueTreeState& state, const char* id)
    {
        auto* parameter = dynamic_cast<ParameterType*> (state.getParameter (id));
        jassert (parameter != nullptr);
        return parameter;
    }
}

TamsioProcessor::TamsioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, &undoManager, "PARAMETERS", createParameterLayout())
{
    lookUpParameters();
    profileDisplay.fill (-100.0f);
    loadUiSettings();

    for (auto* parameter : getParameters())
        parameter->addListener (&dirtyWatcher);
}

TamsioProcessor::~TamsioProcessor()
{
    // A running update check ends here, while the module is still loaded.
    updateChecker.stop();
    // The base class owns the parameters and outlives dirtyWatcher, so no parameter may keep a
    // pointer to it.
    for (auto* parameter : getParameters())
        parameter->removeListener (&dirtyWatcher);
}

void TamsioProcessor::lookUpParameters()
{
    using namespace ParamIds;
    using Bool = juce::AudioParameterBool;
    using Float = juce::AudioParameterFloat;
    using Choice = juce::AudioParameterChoice;
    auto& s = valueTreeState;

    masterActiveParam = lookUp<Bool> (s, masterActive);
    declickOnParam = lookUp<Bool> (s, declickOn);
    declickSensParam = lookUp<Float> (s, declickSens);
    declickReduceParam = lookUp<Float> (s, declickReduce);
    declickHfParam = lookUp<Float> (s, declickHf);
    declickListenParam = lookUp<Bool> (s, declickListen);
    denoiseOnParam = lookUp<Bool> (s, denoiseOn);
    denoiseDepthParam = lookUp<Float> (s, denoiseDepth);
    eqOnParam = lookUp<Bool> (s, eqOn);
    eqCleanParam = lookUp<Bool> (s, eqClean);
    eqDeMudParam = lookUp<Bool> (s, eqDeMud);
    eqPresenceParam = lookUp<Bool> (s, eqPresence);
    eqAirParam = lookUp<Bool> (s, eqAir);
    eqHpfHzParam = lookUp<Float> (s, eqHpfHz);
    eqDeMudDbParam = lookUp<Float> (s, eqDeMudDb);
    eqPresenceDbParam = lookUp<Float> (s, eqPresenceDb);
    eqAirDbParam = lookUp<Float> (s, eqAirDb);
    autoParam = lookUp<Bool> (s, levelAuto);
    levelModeParam = lookUp<Choice> (s, levelMode);
    targetRmsParam = lookUp<Float> (s, targetRms);
    compDensityParam = lookUp<Float> (s, compDensity);
    compAttackParam = lookUp<Float> (s, compAttack);
    compReleaseParam = lookUp<Float> (s, compRelease);
    gateOnParam = lookUp<Bool> (s, gateOn);
    gateThresholdParam = lookUp<Float> (s, gateThreshold);
    gateRangeParam = lookUp<Float> (s, gateRange);
    gateReleaseParam = lookUp<Float> (s, gateRelease);
    deessOnParam = lookUp<Bool> (s, deessOn);
    deessFreqParam = lookUp<Float> (s, deessFreq);
    deessAmountParam = lookUp<Float> (s, deessAmount);
    deessWidthParam = lookUp<Float> (s, deessWidth);
    deessListenParam = lookUp<Bool> (s, deessListen);
    outputOnParam = lookUp<Bool> (s, outputOn);
    ceilingParam = lookUp<Float> (s, ceiling);
    limiterSpeedParam = lookUp<Choice> (s, limiterSpeed);
    outputTrimParam = lookUp<Float> (s, outputTrim);
    monoCheckParam = lookUp<Bool> (s, monoCheck);
}

const juce::String TamsioProcessor::getName() const { return "Tamsio"; }

void TamsioProcessor::releaseResources() {}

double TamsioProcessor::getTailLengthSeconds() const { return 0.0; }

bool TamsioProcessor::acceptsMidi() const { return false; }

bool TamsioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* TamsioProcessor::createEditor()
{
    return new TamsioEditor (*this);
}

bool TamsioProcessor::hasEditor() const { return true; }

// Presets are not offered as host programs: there is one fixed program, and its name follows the
// current preset.
int TamsioProcessor::getNumPrograms() { return 1; }

int TamsioProcessor::getCurrentProgram() { return 0; }

void TamsioProcessor::setCurrentProgram (int) {}

const juce::String TamsioProcessor::getProgramName (int) { return currentPresetName; }

void TamsioProcessor::changeProgramName (int, const juce::String&) {}

bool TamsioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    const auto input = layouts.getMainInputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // Mono to mono or stereo to stereo; mono in with stereo out is refused.
    return input == output;
}

void TamsioProcessor::notifyHostStateChanged()
{
    const auto details = juce::AudioProcessorListener::ChangeDetails()
                             .withNonParameterStateChanged (true)
                             .withLatencyChanged (false)
                             .withParameterInfoChanged (false)
                             .withProgramChanged (false);

    // Without a message manager, the request takes the deferred path below.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        updateHostDisplay (details);
        return;
    }

    // Set before the trigger so the callback finds it. Several requests made before the callback
    // runs merge into one notification.
    hostNotifyPending = true;
    triggerAsyncUpdate();
}

void TamsioProcessor::handleAsyncUpdate()
{
    // Both flags are taken at once, since the learned branch also notifies the host and so covers
    // a plain request.
    const bool notifyPending = hostNotifyPending.exchange (false);
    const bool learnedPending = profileLearnedPending.exchange (false);

    if (learnedPending)
    {
        // Starts a separate undo step first, so the two changes do not join the user's previous
        // edit.
        undoManager.beginNewTransaction ("Learn Noise Profile");
        setParameterValue (*denoiseDepthParam, suggestedDenoiseDepth);
        setParameterValue (*denoiseOnParam, 1.0f);
        notifyHostStateChanged();
    }
    else if (notifyPending)
    {
        notifyHostStateChanged();
    }
}

void TamsioProcessor::setParameterValue (juce::RangedAudioParameter& parameter, float value)
{
    // Switches flip at 0.5; other values map through their range: a Pause Range of 18 in 0 to 48
    // becomes 0.375.
    const float normalised = parameter.isBoolean() ? (value >= 0.5f ? 1.0f : 0.0f)
                                                   : parameter.convertTo0to1 (value);
    sendGesture (parameter, normalised);
}

void TamsioProcessor::setParameterValue (const juce::String& parameterId, float value)
{
    // An unknown id is ignored.
    if (auto* parameter = valueTreeState.getParameter (parameterId))
        setParameterValue (*parameter, value);
}

void TamsioProcessor::sendGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    // Hosts group automation by gesture, and the closing call is what triggers the dirty watcher;
    // a bare value change would not mark the state as changed.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

// Left empty, so automation played back by the host does not mark the state as changed.
void TamsioProcessor::ParamDirtyWatcher::parameterValueChanged (int, float) {}

void TamsioProcessor::ParamDirtyWatcher::parameterGestureChanged (int, bool gestureIsStarting)
{
    // Only a finished gesture counts, so a long drag notifies once; while a state is being
    // restored, nothing is reported.
    if (! gestureIsStarting && ! owner.restoringState)
        owner.notifyHostStateChanged();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TamsioProcessor();
}
