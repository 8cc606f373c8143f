#include "engine/TamsioProcessor.h"

#include <cmath>

namespace
{
    template <typename ParameterType>
    ParameterType* lookUp (juce::AudioProcessorValueTreeState& state, const char* id)
    {
        auto* parameter = dynamic_cast<ParameterType*> (state.getParameter (id));
        jassert (parameter != nullptr);
        return parameter;
    }

    // The stage switches and the master read bool parameters as "on at 0.5 or more".
    bool isOn (const juce::AudioParameterBool* parameter) noexcept
    {
        return parameter->get();
    }

    constexpr double lowestAcceptedRate = 8000.0;
    constexpr double fallbackRate = 48000.0;
    constexpr float bypassFadeSeconds = 0.015f;
    constexpr float bypassMixProcessed = 0.9999f;
}

TamsioProcessor::TamsioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, &undoManager, "PARAMETERS", createParameterLayout())
{
    lookUpParameters();
    profileDisplay.fill (-100.0f);

    for (auto* parameter : getParameters())
        parameter->addListener (&dirtyWatcher);
}

TamsioProcessor::~TamsioProcessor()
{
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
    return new juce::GenericAudioProcessorEditor (*this);
}

bool TamsioProcessor::hasEditor() const { return true; }
int TamsioProcessor::getNumPrograms() { return 1; }
int TamsioProcessor::getCurrentProgram() { return 0; }
void TamsioProcessor::setCurrentProgram (int) {}
const juce::String TamsioProcessor::getProgramName (int) { return currentPresetName; }
void TamsioProcessor::changeProgramName (int, const juce::String&) {}

void TamsioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = valueTreeState.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void TamsioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (valueTreeState.state.getType()))
        return;

    restoringState = true;
    valueTreeState.replaceState (juce::ValueTree::fromXml (*xml));
    undoManager.clearUndoHistory();
    restoringState = false;
}

bool TamsioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    const auto input = layouts.getMainInputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return input == output;
}

void TamsioProcessor::notifyHostStateChanged()
{
    const auto details = juce::AudioProcessorListener::ChangeDetails()
                             .withNonParameterStateChanged (true)
                             .withLatencyChanged (false)
                             .withParameterInfoChanged (false)
                             .withProgramChanged (false);

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        updateHostDisplay (details);
        return;
    }

    hostNotifyPending = true;
    triggerAsyncUpdate();
}

void TamsioProcessor::handleAsyncUpdate()
{
    const bool notifyPending = hostNotifyPending.exchange (false);
    const bool learnedPending = profileLearnedPending.exchange (false);

    if (learnedPending)
    {
        undoManager.beginNewTransaction ("Learn Noise Profile");
        setParameterAsGesture (*denoiseDepthParam, suggestedDenoiseDepth);
        setParameterAsGesture (*denoiseOnParam, 1.0f);
        notifyHostStateChanged();
    }
    else if (notifyPending)
    {
        notifyHostStateChanged();
    }
}

void TamsioProcessor::setParameterAsGesture (juce::RangedAudioParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    parameter.endChangeGesture();
}

void TamsioProcessor::ParamDirtyWatcher::parameterValueChanged (int, float) {}

void TamsioProcessor::ParamDirtyWatcher::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (! gestureIsStarting && ! owner.restoringState)
        owner.notifyHostStateChanged();
}

//==============================================================================
void TamsioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const double fs = sampleRate > lowestAcceptedRate ? sampleRate : fallbackRate;
    currentSampleRate = fs;
    publishedSampleRate = fs;
    const int numChannels = juce::jmax (1, getTotalNumOutputChannels());

    deClicker.prepare (fs, numChannels);

    chainLatency = DeClicker::latencySamples;

    recordRate = fs;
    recordPeriod = juce::jmax (64, static_cast<int> (std::lround (0.01 * fs)));
    recordCount = 0;
    recordInputPeak = recordOutputPeak = recordGrMax = 0.0f;
    recordInputSumSq = recordOutputSumSq = 0.0;
    waveformFlushRequested = true;

    sizeRings (maximumExpectedSamplesPerBlock);

    bypassCoef = 1.0f - std::exp (-1.0f / (bypassFadeSeconds * static_cast<float> (fs)));
    bypassMix = isOn (masterActiveParam) ? 1.0f : 0.0f;

    levelGainDb = 0.0f;
    levelLinearGain = 1.0f;
    levelHoldSeconds = 0.0f;
    levelSettled = false;
    settleSeconds = 0.0f;
    settleSumSq = 0.0;
    settleSamples = 0;

    resetTransportTracking();
    signalTimer = 0.0f;
    truePeakHold = -100.0f;

    setLatencySamples (chainLatency);
}

void TamsioProcessor::sizeRings (int maximumBlockSize)
{
    const int needed = juce::jmax (minimumRingSize, juce::jmax (0, maximumBlockSize) + chainLatency);
    ringSize = juce::nextPowerOfTwo (needed);
    ringMask = static_cast<unsigned> (ringSize - 1);
    inputPeakRing.assign (static_cast<size_t> (ringSize), 0.0f);
    bypassDryRing.assign (static_cast<size_t> (ringSize) * 2, 0.0f);
    ringIndex = 0;
}

void TamsioProcessor::reset()
{
    resetProcessingState();
    ringIndex = 0;
    std::fill (inputPeakRing.begin(), inputPeakRing.end(), 0.0f);
    std::fill (bypassDryRing.begin(), bypassDryRing.end(), 0.0f);
    deClicker.reset();
    resetTransportTracking();
}

void TamsioProcessor::resetProcessingState() noexcept
{
    levelGainDb = 0.0f;
    levelLinearGain = 1.0f;
    levelHoldSeconds = 0.0f;
    levelSettled = false;
    settleSeconds = 0.0f;
    settleSumSq = 0.0;
    settleSamples = 0;

    signalTimer = 0.0f;
    truePeakHold = -100.0f;

    recordCount = 0;
    recordInputPeak = recordOutputPeak = recordGrMax = 0.0f;
    recordInputSumSq = recordOutputSumSq = 0.0;
    waveformFlushRequested = true;

    meterReadings.resetLevels();
}

void TamsioProcessor::resetTransportTracking() noexcept
{
    wasPlaying = false;
    hadPosition = false;
    lastPosition = 0;
    expectedPosition = 0;
}

bool TamsioProcessor::isLearning() const noexcept
{
    return false;
}

//==============================================================================
void TamsioProcessor::stampBlock() noexcept
{
    lastBlockMs = juce::Time::getMillisecondCounter();
    audioRunning = true;
}

void TamsioProcessor::clearExtraOutputs (juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept
{
    for (int channel = numInputChannels; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

TamsioProcessor::Transport TamsioProcessor::followTransport (int blockLength) noexcept
{
    Transport transport;
    std::optional<std::int64_t> position;

    if (auto* head = getPlayHead())
    {
        if (auto info = head->getPosition())
        {
            transport.answered = true;
            transport.playing = info->getIsPlaying();
            if (auto samples = info->getTimeInSamples())
                position = *samples;
        }
    }

    const bool started = transport.playing && ! wasPlaying;
    const bool stopped = ! transport.playing && wasPlaying;
    const auto jumpTolerance = static_cast<std::int64_t> (juce::jmax (8192, 8 * blockLength));
    const bool jumped = position.has_value() && hadPosition && transport.playing
                        && *position != lastPosition
                        && (*position < lastPosition || *position > expectedPosition + jumpTolerance);

    if ((started || stopped || jumped) && ! isLearning())
        resetProcessingState();

    wasPlaying = transport.playing;
    hadPosition = position.has_value();
    if (position.has_value())
    {
        lastPosition = *position;
        if (transport.playing)
            expectedPosition = *position + blockLength;
    }

    return transport;
}

void TamsioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    stampBlock();
    clearExtraOutputs (buffer, getTotalNumInputChannels());

    if (! canProcess (buffer))
        return;

    const auto transport = followTransport (buffer.getNumSamples());
    forEachChunk (buffer, [this, &transport] (juce::AudioBuffer<float>& chunk) { processChunk (chunk, transport); });
}

bool TamsioProcessor::canProcess (const juce::AudioBuffer<float>& buffer) const noexcept
{
    // Before the first preparation the rings are unsized: such a block passes unchanged.
    return buffer.getNumSamples() > 0 && buffer.getNumChannels() > 0 && ringSize > 0;
}

template <typename ChunkFunction>
void TamsioProcessor::forEachChunk (juce::AudioBuffer<float>& buffer, ChunkFunction&& function) noexcept
{
    // A block longer than the rings can delay exactly runs as several chunks.
    const int numSamples = buffer.getNumSamples();
    const int numChannels = juce::jmin (buffer.getNumChannels(), juce::jmax (1, getTotalNumInputChannels()));
    for (int start = 0; start < numSamples; start += largestChunk())
    {
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), numChannels, start,
                                        juce::jmin (largestChunk(), numSamples - start));
        function (chunk);
    }
}

void TamsioProcessor::processChunk (juce::AudioBuffer<float>& chunk, const Transport&) noexcept
{
    const bool masterOn = isOn (masterActiveParam);

    writeInputRings (chunk);

    // The chain, in its fixed order: de-click, denoise, tone EQ (high-pass and
    // de-mud), leveler, pause gate, tone EQ (presence and air), de-ess, output
    // stage, mono check.
    runDeClicker (chunk);

    applyMasterBypass (chunk, masterOn);
    publishClickReadings (masterOn);
}

void TamsioProcessor::runDeClicker (juce::AudioBuffer<float>& chunk) noexcept
{
    deClicker.setEnabled (isOn (declickOnParam));
    deClicker.setSensitivity (declickSensParam->get());
    deClicker.setReductionDb (declickReduceParam->get());
    deClicker.setHfFocus (declickHfParam->get());
    deClicker.setListenDelta (isOn (declickListenParam));
    deClicker.process (chunk);
}

float TamsioProcessor::writeInputRings (const juce::AudioBuffer<float>& chunk) noexcept
{
    const int numChannels = chunk.getNumChannels();
    const float* left = chunk.getReadPointer (0);
    const float* right = chunk.getReadPointer (numChannels > 1 ? 1 : 0);
    float blockPeak = 0.0f;

    for (int i = 0; i < chunk.getNumSamples(); ++i)
    {
        float peak = 0.0f;
        for (int channel = 0; channel < numChannels; ++channel)
            peak = juce::jmax (peak, std::abs (chunk.getReadPointer (channel)[i]));

        bypassDryRing[static_cast<size_t> (2 * ringIndex)] = left[i];
        bypassDryRing[static_cast<size_t> (2 * ringIndex + 1)] = right[i];
        inputPeakRing[static_cast<size_t> (ringIndex)] = peak;
        blockPeak = juce::jmax (blockPeak, peak);
        ringIndex = ringPosition (ringIndex + 1);
    }

    return blockPeak;
}

float TamsioProcessor::applyMasterBypass (juce::AudioBuffer<float>& chunk, bool masterOn) noexcept
{
    const float target = masterOn ? 1.0f : 0.0f;
    const int numSamples = chunk.getNumSamples();
    const int dryStart = ringIndex - chainLatency - numSamples;
    float crossfadePeak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        bypassMix += (target - bypassMix) * bypassCoef;
        if (bypassMix >= bypassMixProcessed)
            continue;

        const auto frame = static_cast<size_t> (2 * ringPosition (dryStart + i));
        for (int channel = 0; channel < chunk.getNumChannels(); ++channel)
        {
            const float dry = bypassDryRing[frame + static_cast<size_t> (juce::jmin (channel, 1))];
            auto* out = chunk.getWritePointer (channel);
            out[i] = dry + (out[i] - dry) * bypassMix;
            crossfadePeak = juce::jmax (crossfadePeak, std::abs (out[i]));
        }
    }

    return crossfadePeak;
}

void TamsioProcessor::publishClickReadings (bool masterOn) noexcept
{
    meterReadings.clickCount.store (deClicker.getClickCounter(), std::memory_order_relaxed);

    // A click repaired while the master is off is shown once it is on again.
    if (masterOn && deClicker.takeClickFlag())
        meterReadings.clickFlag.store (true, std::memory_order_relaxed);
}

void TamsioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The host's bypass keeps the reported latency: the output is the input
    // delayed by the chain's latency, read from the dry ring.
    juce::ScopedNoDenormals noDenormals;
    stampBlock();
    clearExtraOutputs (buffer, getTotalNumInputChannels());

    if (! canProcess (buffer))
        return;

    forEachChunk (buffer, [this] (juce::AudioBuffer<float>& chunk)
    {
        writeInputRings (chunk);
        readDelayedDry (chunk);
    });
}

void TamsioProcessor::readDelayedDry (juce::AudioBuffer<float>& chunk) const noexcept
{
    const int numSamples = chunk.getNumSamples();
    const int dryStart = ringIndex - chainLatency - numSamples;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto frame = static_cast<size_t> (2 * ringPosition (dryStart + i));
        for (int channel = 0; channel < chunk.getNumChannels(); ++channel)
            chunk.getWritePointer (channel)[i] = bypassDryRing[frame + static_cast<size_t> (juce::jmin (channel, 1))];
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TamsioProcessor();
}
