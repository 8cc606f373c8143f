#include "engine/TamsioProcessor.h"

#include "engine/NoiseProfileFile.h"

#include <cmath>
#include <thread>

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

    static_assert (StoredNoiseProfile::numValues == Denoiser::fftSize && NoiseProfileFile::numValues == Denoiser::fftSize,
                   "a stored profile holds one noise power per bin of the denoiser's analysis");

    constexpr int immediateLockRetries = 20;
    constexpr std::uint32_t audioIdleMs = 120;   // no block for this long: the message thread finishes a learn
    constexpr float silentLearnPeak = 1e-6f;
    constexpr float silentLearnPeakDb = -120.0f;
    constexpr float noAudioBelowDb = -95.0f;

    float learnPeakInDb (float peak) noexcept
    {
        return peak > silentLearnPeak ? 20.0f * std::log10 (peak) : silentLearnPeakDb;
    }

    // A quiet room needs little reduction, a noisy one more: the depth a
    // learned profile suggests follows its level.
    float suggestedDepthFor (float noiseLevelDb) noexcept
    {
        return static_cast<float> (juce::jlimit (0.22, 0.65, (static_cast<double> (noiseLevelDb) + 78.0) / 55.0));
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

    {
        // Some hosts prepare off the message thread, which may be installing
        // a profile at the same time.
        const ScopedDenoiseLock hold (*this);
        denoiser.prepare (fs, juce::jmax (1, getTotalNumOutputChannels()));
        publishProfileAfterPrepare();
    }
    chainLatency = Denoiser::latencySamples;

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
    denoiser.reset();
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
    return denoiser.isLearning();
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

    const int numSamples = buffer.getNumSamples();
    if (numSamples == 0 || ringSize == 0 || buffer.getNumChannels() == 0)
        return;

    const auto transport = followTransport (numSamples);

    // A block longer than the rings can delay exactly is run as several chunks.
    const int numChannels = juce::jmin (buffer.getNumChannels(), juce::jmax (1, getTotalNumInputChannels()));
    for (int start = 0; start < numSamples; start += largestChunk())
    {
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), numChannels, start,
                                        juce::jmin (largestChunk(), numSamples - start));
        processChunk (chunk, transport);
    }
}

void TamsioProcessor::processChunk (juce::AudioBuffer<float>& chunk, const Transport&) noexcept
{
    const bool masterOn = isOn (masterActiveParam);

    serviceNoiseRequests();
    writeInputRings (chunk);

    // The chain, in its fixed order: de-click, denoise, tone EQ (high-pass and
    // de-mud), leveler, pause gate, tone EQ (presence and air), de-ess, output
    // stage, mono check. Every stage after the denoiser is off while it learns;
    // a chunk that found its lock busy counts as not learning.
    [[maybe_unused]] const bool learning = runDenoiser (chunk);

    applyMasterBypass (chunk, masterOn);
    publishDenoiseReadings (masterOn);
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

void TamsioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The host's bypass keeps the reported latency: the output is the input
    // delayed by the chain's latency, read from the dry ring.
    juce::ScopedNoDenormals noDenormals;
    stampBlock();
    clearExtraOutputs (buffer, getTotalNumInputChannels());

    const int numSamples = buffer.getNumSamples();
    if (numSamples == 0 || ringSize == 0 || buffer.getNumChannels() == 0)
        return;

    const int numChannels = juce::jmin (buffer.getNumChannels(), juce::jmax (1, getTotalNumInputChannels()));
    for (int start = 0; start < numSamples; start += largestChunk())
    {
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), numChannels, start,
                                        juce::jmin (largestChunk(), numSamples - start));
        writeInputRings (chunk);
        readDelayedDry (chunk);
    }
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

//==============================================================================
TamsioProcessor::ScopedDenoiseLock::ScopedDenoiseLock (TamsioProcessor& ownerToLock) noexcept
    : owner (ownerToLock)
{
    for (int attempt = 0; ! owner.tryLockDenoiser(); ++attempt)
        if (attempt >= immediateLockRetries)
            std::this_thread::yield();
}

TamsioProcessor::ScopedDenoiseLock::~ScopedDenoiseLock()
{
    owner.unlockDenoiser();
}

bool TamsioProcessor::tryLockDenoiser() noexcept
{
    int expected = 0;
    return denoiseLock.compare_exchange_strong (expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void TamsioProcessor::unlockDenoiser() noexcept
{
    denoiseLock.exchange (0, std::memory_order_release);
}

void TamsioProcessor::setLearnState (NoiseLearnState state) noexcept
{
    noiseLearnState = static_cast<int> (state);
}

bool TamsioProcessor::audioRanRecently() const noexcept
{
    return audioRunning && juce::Time::getMillisecondCounter() - lastBlockMs <= audioIdleMs;
}

void TamsioProcessor::serviceNoiseRequests() noexcept
{
    if (! tryLockDenoiser())
        return;

    if (loadedProfilePending.exchange (false) && loadedProfile.present)
    {
        denoiser.setNoiseProfile (loadedProfile.values.data(), StoredNoiseProfile::numValues);
        publishInstalledProfile();
    }

    if (learnStartRequested.exchange (false))
    {
        denoiser.setLearning (true);
        setLearnState (NoiseLearnState::Learning);
    }

    if (learnStopRequested.exchange (false))
        completeNoiseLearning (true);

    unlockDenoiser();
}

bool TamsioProcessor::runDenoiser (juce::AudioBuffer<float>& chunk) noexcept
{
    if (! tryLockDenoiser())
    {
        denoiser.processDelayOnly (chunk);
        return false;
    }

    denoiser.setEnabled (isOn (denoiseOnParam));
    denoiser.setDepth (denoiseDepthParam->get());
    denoiser.process (chunk);

    const bool learning = denoiser.isLearning();
    if (learning)
    {
        const double seconds = static_cast<double> (denoiser.getLearnedSamples()) / juce::jmax (currentSampleRate, lowestAcceptedRate);
        learnSeconds = static_cast<float> (seconds);
        learnPeakDb = learnPeakInDb (denoiser.getLearnPeak());
    }

    unlockDenoiser();
    return learning;
}

// With denoiseLock held. Returns whether a profile was learned; the caller on
// the message thread then applies the suggested depth itself.
bool TamsioProcessor::completeNoiseLearning (bool fromAudio) noexcept
{
    if (! denoiser.setLearning (false))
    {
        const bool noAudio = learnPeakInDb (denoiser.getLearnPeak()) < noAudioBelowDb;
        setLearnState (noAudio ? NoiseLearnState::NoAudio : NoiseLearnState::Unstable);
        return false;
    }

    publishInstalledProfile();
    suggestedDenoiseDepth = suggestedDepthFor (denoiser.getNoiseLevelDb());
    profileLearnedPending = true;
    setLearnState (NoiseLearnState::Learned);

    if (fromAudio)
        triggerAsyncUpdate();
    return true;
}

// With denoiseLock held: the installed profile's curve and its copy for the
// state (the spin lock is held only for the two copies).
void TamsioProcessor::publishInstalledProfile() noexcept
{
    {
        const juce::SpinLock::ScopedLockType hold (profileDisplayLock);
        profileDisplay = denoiser.getDisplayBands();
        profileForState.present = denoiser.copyProfile (profileForState.values.data()) == StoredNoiseProfile::numValues;
    }
    profileNoiseDb = denoiser.getNoiseLevelDb();
    meterReadings.hasNoiseProfile = denoiser.hasProfile();
}

// With denoiseLock held. Preparation may run on the audio thread in some
// hosts, so the display lock is only tried once.
void TamsioProcessor::publishProfileAfterPrepare() noexcept
{
    if (! denoiser.hasProfile())
        return;

    if (profileDisplayLock.tryEnter())
    {
        profileDisplay = denoiser.getDisplayBands();
        profileDisplayLock.exit();
    }
    profileNoiseDb = denoiser.getNoiseLevelDb();
    meterReadings.hasNoiseProfile = true;
    if (noiseLearnState != static_cast<int> (NoiseLearnState::Learning))
        setLearnState (NoiseLearnState::Learned);
}

void TamsioProcessor::publishDenoiseReadings (bool masterOn) noexcept
{
    const bool reducing = masterOn && denoiser.isEnabled() && denoiser.hasProfile();
    meterReadings.denoiseReductionDb.store (reducing ? denoiser.getReductionDb() : 0.0f, std::memory_order_relaxed);
    meterReadings.hasNoiseProfile.store (denoiser.hasProfile(), std::memory_order_relaxed);
}

void TamsioProcessor::startNoiseLearning()
{
    learnStopRequested = false;
    learnStartRequested = true;
    setLearnState (NoiseLearnState::Learning);
    learnSeconds = 0.0f;
    learnPeakDb = -100.0f;
}

void TamsioProcessor::stopNoiseLearning()
{
    learnStopRequested = true;
    if (! audioRanRecently())
        finishLearningOffAudioThread();
}

void TamsioProcessor::finishLearningOffAudioThread()
{
    if (! learnStopRequested || audioRanRecently())
        return;

    bool learned = false;
    {
        const ScopedDenoiseLock hold (*this);
        if (learnStopRequested.exchange (false))
        {
            const bool startNeverTaken = learnStartRequested.exchange (false);
            if (startNeverTaken || ! denoiser.isLearning())
                setLearnState (NoiseLearnState::NoAudio);
            else
                learned = completeNoiseLearning (false);
        }
    }

    // The parameters change outside the lock, so no host callback runs while
    // the audio thread is kept from denoising.
    if (learned)
        handleAsyncUpdate();
}

bool TamsioProcessor::installStateProfile (const float* values, int count)
{
    if (! StoredNoiseProfile::areUsable (values, count))
        return false;

    const ScopedDenoiseLock hold (*this);
    loadedProfile.assign (values, count);
    denoiser.setNoiseProfile (values, count);
    publishInstalledProfile();
    setLearnState (NoiseLearnState::Learned);
    loadedProfilePending = true;
    return true;
}

void TamsioProcessor::clearStateProfile()
{
    {
        const ScopedDenoiseLock hold (*this);
        denoiser.clearNoiseProfile();
        loadedProfilePending = false;
        meterReadings.hasNoiseProfile = false;
        setLearnState (NoiseLearnState::Idle);
        profileNoiseDb = -100.0f;
    }

    const juce::SpinLock::ScopedLockType hold (profileDisplayLock);
    profileDisplay.fill (-100.0f);
    profileForState.clear();
}

void TamsioProcessor::copyProfileForState (StoredNoiseProfile& destination)
{
    {
        const juce::SpinLock::ScopedLockType hold (profileDisplayLock);
        destination = profileForState;
    }
    if (destination.present)
        return;

    const ScopedDenoiseLock hold (*this);
    if (loadedProfilePending && loadedProfile.present)
        destination = loadedProfile;
    else if (denoiser.hasProfile())
        destination.present = denoiser.copyProfile (destination.values.data()) == StoredNoiseProfile::numValues;
}

bool TamsioProcessor::loadNoiseProfileFile (const juce::File& file)
{
    std::array<float, NoiseProfileFile::numValues> values;
    if (! NoiseProfileFile::read (file, values.data()) || ! installStateProfile (values.data(), NoiseProfileFile::numValues))
        return false;

    notifyHostStateChanged();
    return true;
}

bool TamsioProcessor::saveNoiseProfileFile (const juce::File& file)
{
    std::array<float, NoiseProfileFile::numValues> values;
    int count = 0;
    {
        const ScopedDenoiseLock hold (*this);
        count = denoiser.copyProfile (values.data());
    }

    // Before the first preparation the denoiser holds no profile values at all.
    if (count != NoiseProfileFile::numValues)
        return false;
    return NoiseProfileFile::write (file, values.data());
}

std::array<float, TamsioProcessor::profileDisplayBands> TamsioProcessor::getNoiseProfileDisplay() const
{
    const juce::SpinLock::ScopedLockType hold (profileDisplayLock);
    return profileDisplay;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TamsioProcessor();
}
