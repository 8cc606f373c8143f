#include "engine/TamsioProcessor.h"

#include "engine/LevelModeSettings.h"
#include "engine/NoiseProfileText.h"
#include "engine/PresetFileName.h"
#include "engine/StateBlob.h"
#include "engine/WholeFileWriter.h"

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

    constexpr const char* initPresetName = "INIT - Default";
    constexpr const char* productFolderName = "Tamsio";

    // Noise-learning status values (NoiseLearnState).
    constexpr int learnStateIdle = 0;
    constexpr int learnStateLearned = 2;

    // A state blob with a profile is about 14 kB; a preset file far larger
    // than any state is not read into memory.
    constexpr juce::int64 maximumPresetFileBytes = 4 * 1024 * 1024;

    constexpr int minimumEditorWidth = 940, maximumEditorWidth = 1680;
    constexpr int minimumEditorHeight = 538, maximumEditorHeight = 960;

    namespace StateIds
    {
        const juce::Identifier noiseProfile { "noiseProfile" };
        const juce::Identifier noiseProfileValid { "noiseProfileValid" };
        const juce::Identifier editorWidth { "editorWidth" };
        const juce::Identifier editorHeight { "editorHeight" };
        const juce::Identifier currentPresetName { "currentPresetName" };
        const juce::Identifier showTooltips { "showTooltips" };
        const juce::Identifier parameter { "PARAM" };
        const juce::Identifier value { "value" };
    }

    // The per-user folder of the settings and presets, shared by both modules.
    juce::File productFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (productFolderName);
    }

    // Creates the folder (and any missing parent) when it is missing; a folder
    // that cannot be created makes the file operations in it fail quietly.
    juce::File existing (const juce::File& folder)
    {
        if (! folder.exists())
            folder.createDirectory();
        return folder;
    }

    // The framework would move a parameter to NaN; a state never holds one.
    bool hasOnlyFiniteParameterValues (const juce::XmlElement& xml)
    {
        for (const auto* child : xml.getChildWithTagNameIterator (StateIds::parameter.toString()))
            if (child->hasAttribute (StateIds::value.toString())
                && ! std::isfinite (child->getDoubleAttribute (StateIds::value.toString())))
                return false;
        return true;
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
    auto tree = valueTreeState.copyState();

    StoredNoiseProfile profile;
    {
        const juce::SpinLock::ScopedLockType lock (profileDisplayLock);
        profile = profileForState;
    }
    if (! profile.present)
    {
        acquireDenoiseLock();
        if (loadedProfilePending && loadedProfile.present)
            profile = loadedProfile;
        releaseDenoiseLock();
    }

    tree.setProperty (StateIds::noiseProfile, NoiseProfileText::encode (profile), nullptr);
    tree.setProperty (StateIds::noiseProfileValid, profile.present, nullptr);
    tree.setProperty (StateIds::editorWidth, editorWidth, nullptr);
    tree.setProperty (StateIds::editorHeight, editorHeight, nullptr);
    tree.setProperty (StateIds::currentPresetName, currentPresetName, nullptr);
    tree.setProperty (StateIds::showTooltips, showTooltips, nullptr);

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void TamsioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    applyState (data, sizeInBytes);
}

bool TamsioProcessor::applyState (const void* data, int sizeInBytes)
{
    const auto xml = StateBlob::read (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (valueTreeState.state.getType())
        || ! hasOnlyFiniteParameterValues (*xml))
        return false;

    const auto tree = juce::ValueTree::fromXml (*xml);

    // Moving the parameters ends no gesture, so the host is not told; the
    // flag also keeps a host that ends one meanwhile from marking the project.
    restoringState = true;
    valueTreeState.replaceState (tree);
    restoringState = false;

    if (tree.hasProperty (StateIds::currentPresetName))
        currentPresetName = tree[StateIds::currentPresetName].toString();

    if (tree.hasProperty (StateIds::noiseProfile) && static_cast<bool> (tree[StateIds::noiseProfileValid]))
    {
        // A profile of any other size, or with values no denoiser can use,
        // is ignored and leaves the installed one in place.
        StoredNoiseProfile profile;
        if (NoiseProfileText::decode (tree[StateIds::noiseProfile].toString(), profile))
            installStateProfile (profile.values.data(), StoredNoiseProfile::numValues);
    }
    else
    {
        clearStateProfile();
    }

    return true;
}

// The denoiser's own install and clear join these once the denoise stage
// exists; until then they keep the copies the state, the editor and the
// audio thread read.
void TamsioProcessor::installStateProfile (const float* values, int count)
{
    acquireDenoiseLock();
    if (loadedProfile.assign (values, count))
    {
        {
            const juce::SpinLock::ScopedLockType lock (profileDisplayLock);
            profileForState = loadedProfile;
        }
        meterReadings.hasNoiseProfile = true;
        noiseLearnState = learnStateLearned;
        loadedProfilePending = true;
    }
    releaseDenoiseLock();
}

void TamsioProcessor::clearStateProfile()
{
    acquireDenoiseLock();
    loadedProfilePending = false;
    meterReadings.hasNoiseProfile = false;
    noiseLearnState = learnStateIdle;
    profileNoiseDb = -100.0f;
    releaseDenoiseLock();

    const juce::SpinLock::ScopedLockType lock (profileDisplayLock);
    profileDisplay.fill (-100.0f);
    profileForState.clear();
}

void TamsioProcessor::acquireDenoiseLock() noexcept
{
    constexpr int immediateRetries = 20;
    for (int attempt = 0;; ++attempt)
    {
        int expected = 0;
        if (denoiseLock.compare_exchange_weak (expected, 1, std::memory_order_acquire))
            return;
        if (attempt >= immediateRetries)
            std::this_thread::yield();
    }
}

void TamsioProcessor::releaseDenoiseLock() noexcept
{
    denoiseLock.exchange (0, std::memory_order_release);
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
    const float normalised = parameter.isBoolean() ? (value >= 0.5f ? 1.0f : 0.0f)
                                                   : parameter.convertTo0to1 (value);
    sendGesture (parameter, normalised);
}

void TamsioProcessor::setParameterValue (const juce::String& parameterId, float value)
{
    if (auto* parameter = valueTreeState.getParameter (parameterId))
        setParameterValue (*parameter, value);
}

void TamsioProcessor::sendGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

// The parameter tree records changes into the undo manager from its own timer,
// under the transaction name given last. Every operation below runs to its end
// before that timer can fire, so each is one undo step (a factory load is
// named "Select Level Mode", the name its level-mode step gives last), and one
// that changes no value records none.
void TamsioProcessor::selectLevelMode (int mode)
{
    undoManager.beginNewTransaction ("Select Level Mode");
    setParameterValue (*levelModeParam, static_cast<float> (mode));

    if (const auto* settings = LevelModeSettings::forMode (mode))
    {
        setParameterValue (*targetRmsParam, settings->targetRms);
        setParameterValue (*compDensityParam, settings->compDensity);
        setParameterValue (*compAttackParam, settings->compAttackMs);
        setParameterValue (*compReleaseParam, settings->compReleaseMs);
        setParameterValue (*ceilingParam, settings->ceilingDb);
    }
}

const FactoryPreset::Table& TamsioProcessor::getFactoryPresets()
{
    return FactoryPreset::table();
}

void TamsioProcessor::loadFactoryPreset (int index)
{
    if (index < 0 || index >= FactoryPreset::count)
        return;

    undoManager.beginNewTransaction ("Load Factory Preset");

    for (const auto& setting : FactoryPresetRecipe::baseValues())
        setParameterValue (setting.parameterId, setting.value);

    const auto& recipe = FactoryPresetRecipe::forPreset (index);
    selectLevelMode (recipe.levelMode);
    for (const auto& setting : recipe.overrides)
        setParameterValue (setting.parameterId, setting.value);

    currentPresetName = getFactoryPresets()[static_cast<size_t> (index)].name;
    notifyHostStateChanged();
}

void TamsioProcessor::resetToneEqCurves()
{
    undoManager.beginNewTransaction ("Reset Tone EQ Curves");
    for (juce::RangedAudioParameter* parameter : { eqHpfHzParam, eqDeMudDbParam, eqPresenceDbParam, eqAirDbParam })
        sendGesture (*parameter, parameter->getDefaultValue());
}

//==============================================================================
juce::File TamsioProcessor::getPresetsFolder()
{
    return existing (productFolder().getChildFile ("Presets"));
}

juce::StringArray TamsioProcessor::getUserPresetNames()
{
    // The extension matches in any case on every platform, as it does on
    // Windows, so a preset renamed or copied there lists here too.
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (getPresetsFolder(), false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto name = file.getFileNameWithoutExtension();
        if (PresetFileName::hasPresetExtension (file.getFileName()) && PresetFileName::isSafe (name))
            names.addIfNotAlreadyThere (name);
    }

    // Upper-case comparison decides; names that differ only in case (possible
    // on case-sensitive file systems) keep a fixed order.
    std::sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b)
    {
        const int order = a.compareIgnoreCase (b);
        return order != 0 ? order < 0 : a.compare (b) < 0;
    });
    return names;
}

juce::File TamsioProcessor::presetFileFor (const juce::String& name)
{
    if (! PresetFileName::isSafe (name))
        return {};

    const auto folder = getPresetsFolder();
    auto file = folder.getChildFile (name + PresetFileName::extension);

    if (! file.exists())
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        {
            const auto candidate = entry.getFile();
            if (candidate.getFileNameWithoutExtension() == name
                && PresetFileName::hasPresetExtension (candidate.getFileName()))
            {
                file = candidate;
                break;
            }
        }
    }

    if (file.getParentDirectory() != folder)
        return {};
    return file;
}

void TamsioProcessor::saveUserPreset (const juce::String& name)
{
    const auto presetName = PresetFileName::fromTypedName (name);
    const auto file = presetFileFor (presetName);
    if (file == juce::File())
        return;

    // The blob carries the preset's own name, but the name becomes current
    // only once the file is written.
    const auto previousName = std::exchange (currentPresetName, presetName);
    juce::MemoryBlock blob;
    getStateInformation (blob);
    currentPresetName = previousName;

    if (! WholeFileWriter::replaceWithData (file, blob.getData(), blob.getSize()))
        return;

    currentPresetName = presetName;
    notifyHostStateChanged();
}

void TamsioProcessor::loadUserPreset (const juce::String& name)
{
    const auto file = presetFileFor (name);
    if (! file.existsAsFile())
        return;

    const auto size = file.getSize();
    if (size <= 0 || size > maximumPresetFileBytes)
        return;

    juce::FileInputStream in (file);
    juce::MemoryBlock data;
    if (! in.openedOk() || static_cast<juce::int64> (in.readIntoMemoryBlock (data, static_cast<ssize_t> (size))) != size)
        return;

    if (! applyState (data.getData(), static_cast<int> (data.getSize())))
        return;

    currentPresetName = name;
    notifyHostStateChanged();
}

void TamsioProcessor::deleteUserPreset (const juce::String& name)
{
    const auto file = presetFileFor (name);
    if (file.existsAsFile())
        file.deleteFile();

    if (name == currentPresetName)
    {
        currentPresetName = initPresetName;
        notifyHostStateChanged();
    }
}

//==============================================================================
juce::File TamsioProcessor::getUiSettingsFile()
{
    return existing (productFolder()).getChildFile ("ui_settings.json");
}

void TamsioProcessor::saveUiSettings()
{
    auto* settings = new juce::DynamicObject();
    settings->setProperty (StateIds::editorWidth, editorWidth);
    settings->setProperty (StateIds::editorHeight, editorHeight);
    settings->setProperty (StateIds::showTooltips, showTooltips);

    const auto text = juce::JSON::toString (juce::var (settings), true);
    WholeFileWriter::replaceWithData (getUiSettingsFile(), text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void TamsioProcessor::loadUiSettings()
{
    const auto file = getUiSettingsFile();
    if (! file.existsAsFile())
        return;

    const auto parsed = juce::JSON::parse (file.loadFileAsString());
    const auto* settings = parsed.getDynamicObject();
    if (settings == nullptr)
        return;

    // The size is taken only as a pair; the editor imposes its aspect ratio.
    const int width = settings->getProperty (StateIds::editorWidth);
    const int height = settings->getProperty (StateIds::editorHeight);
    if (width >= minimumEditorWidth && width <= maximumEditorWidth
        && height >= minimumEditorHeight && height <= maximumEditorHeight)
    {
        editorWidth = width;
        editorHeight = height;
    }

    if (settings->hasProperty (StateIds::showTooltips))
        showTooltips = settings->getProperty (StateIds::showTooltips);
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

    chainLatency = 0;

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

    applyMasterBypass (chunk, masterOn);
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
