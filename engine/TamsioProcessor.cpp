#include "engine/TamsioProcessor.h"
#include "engine/DeliverySpec.h"
#include "engine/NoiseProfileFile.h"
#include "engine/dsp/CorrelatedMono.h"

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
    constexpr float smallestTrimDb = 0.01f;
    constexpr float monoSilence = 0.00001f;

    constexpr const char* initPresetName = "INIT - Default";
    constexpr const char* productFolderName = "Tamsio";

    // Noise-learning status values (NoiseLearnState).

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

    constexpr double recordSeconds = 0.01;
    constexpr int minimumRecordPeriod = 64;
    constexpr float recordSignalPeak = 0.0001f; // a stopped host's block counts as audio above this

    constexpr float silenceDb = -100.0f;
    constexpr float peakFallDbPerSecond = 6.0f;
    constexpr float signalSeconds = 3.0f;      // the verdict outlives the signal by this long
    constexpr float signalLoudnessDb = -45.0f;
    constexpr double loudnessOffsetDb = -0.691; // BS.1770: K-weighted power to LUFS

    float powerDb (double power) noexcept
    {
        return power > 0.0 ? juce::jmax (silenceDb, static_cast<float> (10.0 * std::log10 (power))) : silenceDb;
    }

    float loudnessToDb (double kWeightedPower) noexcept
    {
        return kWeightedPower > 0.0 ? juce::jmax (silenceDb, static_cast<float> (10.0 * std::log10 (kWeightedPower) + loudnessOffsetDb))
                                    : silenceDb;
    }

    // RMS dB for ACX, LUFS for the loudness modes.
    float loudnessDb (const LoudnessMeter& meter, bool acx) noexcept
    {
        if (acx)
            return powerDb (meter.shortPower);
        return loudnessToDb (meter.kPower);
    }

    // Leveler: the voice band it settles on, and its law.
    constexpr double voiceHighPassHz = 140.0;
    constexpr double voiceLowPassHz = 3400.0;
    constexpr double butterworthQ = 0.70710678;
    constexpr double silentMeanSquare = 1.0e-12;
    constexpr float settleVoicedSeconds = 0.055f;
    constexpr float holdSeconds = 0.35f;
    constexpr float gateAboveFloorDb = 18.0f;
    constexpr float lowestGateDb = -58.0f;
    constexpr float highestGateDb = -24.0f;
    constexpr float acxTargetOffsetDb = 1.0f;
    constexpr float lowestGainDb = -18.0f;
    constexpr float highestSettleGainDb = 28.0f;
    constexpr float highestRideGainDb = 36.0f;
    constexpr float fallingSeconds = 0.25f;
    constexpr float risingSecondsAtNoDensity = 1.4f;
    constexpr float risingSecondsPerDensity = 0.6f;
    constexpr float fastestRiseDbPerSecond = 6.0f;
    constexpr float decayPerSecond = 0.125f; // back to unity with an 8 s time constant in long silences
    constexpr float offSeconds = 0.015f;
    constexpr float shortestAttackMs = 0.5f, longestAttackMs = 60.0f;
    constexpr float shortestReleaseMs = 20.0f, longestReleaseMs = 800.0f;

    // The magnitude the voice band is measured on: the sample itself for one
    // channel, else the RMS where the channels differ strongly and the mean's
    // magnitude where they agree.
    double voiceMagnitude (const juce::AudioBuffer<float>& chunk, int i) noexcept
    {
        const int numChannels = chunk.getNumChannels();
        if (numChannels == 1)
            return chunk.getSample (0, i);

        double sum = 0.0, sumOfSquares = 0.0;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const double x = chunk.getSample (channel, i);
            sum += x;
            sumOfSquares += x * x;
        }

        const double rms = std::sqrt (sumOfSquares / numChannels);
        const double meanMagnitude = std::abs (sum) / numChannels;
        return rms > CorrelatedMono::spreadRatio * meanMagnitude ? rms : meanMagnitude;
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
    copyProfileForState (profile);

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
    const int numChannels = juce::jmax (1, getTotalNumOutputChannels());

    deClicker.prepare (fs, numChannels);

    {
        // Some hosts prepare off the message thread, which may be installing
        // a profile at the same time.
        const ScopedDenoiseLock hold (*this);
        denoiser.prepare (fs, numChannels);
        publishProfileAfterPrepare();
    }

    // The switches go in before the preparation's reset, so every section
    // starts where the parameters put it instead of fading from the last ones.
    updateToneEq();
    toneEq.prepare (fs, numChannels);
    for (auto* meter : { &inputLoudnessMeter, &levelerLoudnessMeter, &outputLoudnessMeter })
        meter->prepare (fs);

    levelCompressor.prepare (fs, numChannels);
    // Like the tone EQ, a switched-off gate or limiter starts off instead of
    // fading out from its construction default.
    const bool learning = isLearning();
    pauseGate.setEnabled (isOn (gateOnParam) && ! learning);
    pauseGate.prepare (fs, numChannels);
    deEsser.prepare (fs, numChannels);
    outputLimiter.setEnabled (isOn (outputOnParam) && ! learning);
    outputLimiter.prepare (fs, numChannels);
    outputClipper.prepare (fs);

    chainLatency = DeClicker::latencySamples + Denoiser::latencySamples + levelCompressor.getLookahead()
                   + outputLimiter.getLookahead() + deEsser.getLookahead() + pauseGate.getLookahead();

    recordRate = fs;
    recordPeriod = juce::jmax (minimumRecordPeriod, static_cast<int> (std::lround (recordSeconds * fs)));
    clearWaveformRecords();

    sizeRings (maximumExpectedSamplesPerBlock);

    bypassCoef = 1.0f - std::exp (-1.0f / (bypassFadeSeconds * static_cast<float> (fs)));
    bypassMix = isOn (masterActiveParam) ? 1.0f : 0.0f;

    for (auto* stage : { &voiceHighPass1, &voiceHighPass2, &voiceLowPass })
        stage->prepareStates (1);
    designHighPass (voiceHighPass1, fs, voiceHighPassHz, butterworthQ);
    designHighPass (voiceHighPass2, fs, voiceHighPassHz, butterworthQ);
    designLowPass (voiceLowPass, fs, voiceLowPassHz, butterworthQ);
    resetLeveler();

    resetTransportTracking();
    signalTimer = 0.0f;
    truePeakHold = silenceDb;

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
    denoiser.reset();
    toneEq.reset();
    resetTransportTracking();
}

void TamsioProcessor::resetProcessingState() noexcept
{
    resetLeveler();

    signalTimer = 0.0f;
    truePeakHold = silenceDb;

    for (auto* meter : { &inputLoudnessMeter, &levelerLoudnessMeter, &outputLoudnessMeter })
        meter->reset();
    levelCompressor.reset();
    pauseGate.reset();
    deEsser.reset();
    outputLimiter.reset();
    outputClipper.reset();

    clearWaveformRecords();
    meterReadings.resetLevels();
}

void TamsioProcessor::resetLeveler() noexcept
{
    levelGainDb = 0.0f;
    levelLinearGain = 1.0f;
    levelHoldSeconds = 0.0f;
    levelSettled = false;
    settleSeconds = 0.0f;
    settleSumSq = 0.0;
    settleSamples = 0;

    for (auto* stage : { &voiceHighPass1, &voiceHighPass2, &voiceLowPass })
        stage->clearStates();
}

// The audio thread never touches the read index: it asks the editor to skip
// what is queued and starts its own partial record over.
void TamsioProcessor::clearWaveformRecords() noexcept
{
    recordCount = 0;
    recordInputPeak = recordOutputPeak = recordGrMax = 0.0f;
    recordInputSumSq = recordOutputSumSq = 0.0;
    waveformFlushRequested.store (true, std::memory_order_release);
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

void TamsioProcessor::processChunk (juce::AudioBuffer<float>& chunk, const Transport& transport) noexcept
{
    ChunkFacts facts;
    facts.masterOn = isOn (masterActiveParam);
    facts.transport = transport;
    facts.durationSeconds = chunk.getNumSamples() / currentSampleRate;

    serviceNoiseRequests();
    inputLoudnessMeter.process (chunk);
    facts.inputPeak = writeInputRings (chunk);
    const auto voiceBand = measureVoiceBand (chunk, isLearning());

    // The chain, in its fixed order: de-click, denoise, tone EQ (high-pass and
    // de-mud), leveler, pause gate, tone EQ (presence and air), de-ess, output
    // stage, mono check. The stages after the denoiser see learning as the
    // denoise stage leaves it: a chunk that found its lock busy counts as not
    // learning.
    runDeClicker (chunk);
    const bool learning = runDenoiser (chunk);
    facts.denoiseReductionDb = denoiser.isEnabled() && denoiser.hasProfile() ? denoiser.getReductionDb() : 0.0f;
    updateToneEq();
    toneEq.processCleanAndDeMud (chunk);
    runLeveler (chunk, voiceBand, learning);
    facts.levelGrDb = levelCompressor.isEnabled() ? levelCompressor.getGainReductionDb() : 0.0f;
    runPauseGate (chunk, learning);
    facts.pauseGrDb = pauseGate.isEnabled() ? pauseGate.getGrDb() : 0.0f;
    toneEq.processPresenceAndAir (chunk);
    runDeEsser (chunk, learning);
    facts.deEssGrDb = deEsser.isEnabled() ? deEsser.getGainReductionDb() : 0.0f;
    const auto output = runOutputStage (chunk, learning);
    facts.outputTruePeak = output.truePeak;
    facts.limiterGrDb = outputLimiter.isEnabled() ? juce::jmax (output.clipAmountDb, outputLimiter.getGrDb()) : 0.0f;

    facts.crossfadePeak = applyMasterBypass (chunk, facts.masterOn);
    outputLoudnessMeter.process (chunk);
    publishReadings (chunk, facts);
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

void TamsioProcessor::runPauseGate (juce::AudioBuffer<float>& chunk, bool learning) noexcept
{
    pauseGate.setEnabled (isOn (gateOnParam) && ! learning);
    pauseGate.setThresholdDb (gateThresholdParam->get());
    pauseGate.setRangeDb (gateRangeParam->get());
    pauseGate.setReleaseMs (gateReleaseParam->get());
    pauseGate.process (chunk);
}

// Trim, limiter and clipper, then the mono check; the clipper's result holds
// the block's true peak and clip amount for the readings.
OutputClipper::BlockResult TamsioProcessor::runOutputStage (juce::AudioBuffer<float>& chunk, bool learning) noexcept
{
    const bool outputOn = isOn (outputOnParam) && ! learning;
    const float ceilingDb = ceilingParam->get();

    applyOutputTrim (chunk, outputOn, outputTrimParam->get());

    outputLimiter.setEnabled (outputOn);
    outputLimiter.setCeilingDb (ceilingDb);
    outputLimiter.setSpeed (limiterSpeedParam->getIndex());
    outputLimiter.process (chunk);

    outputClipper.setEnabled (outputOn);
    outputClipper.setCeilingDb (ceilingDb);
    const auto clipped = outputClipper.process (chunk);

    applyMonoCheck (chunk, outputOn, isOn (monoCheckParam));
    return clipped;
}

void TamsioProcessor::applyOutputTrim (juce::AudioBuffer<float>& buffer, bool outputOn, float trimDb) noexcept
{
    if (outputOn && std::abs (trimDb) > smallestTrimDb)
        buffer.applyGain (std::pow (10.0f, 0.05f * trimDb));
}

void TamsioProcessor::applyMonoCheck (juce::AudioBuffer<float>& buffer, bool outputOn, bool monoCheckOn) noexcept
{
    if (! outputOn || ! monoCheckOn || buffer.getNumChannels() < 2)
        return;

    const int numSamples = buffer.getNumSamples();
    const float peakLeft = buffer.getMagnitude (0, 0, numSamples);
    const float peakRight = buffer.getMagnitude (1, 0, numSamples);

    if (peakRight < monoSilence && peakLeft >= monoSilence)
    {
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
    }
    else if (peakLeft < monoSilence && peakRight >= monoSilence)
    {
        buffer.copyFrom (0, 0, buffer, 1, 0, numSamples);
    }
    else
    {
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);
        for (int i = 0; i < numSamples; ++i)
            left[i] = right[i] = (left[i] + right[i]) * 0.5f;
    }
}

void TamsioProcessor::updateToneEq() noexcept
{
    if (eqOnParam == nullptr)
        return;

    toneEq.enabled = isOn (eqOnParam) && ! isLearning();
    toneEq.hpfOn = isOn (eqCleanParam);
    toneEq.deMudOn = isOn (eqDeMudParam);
    toneEq.presenceOn = isOn (eqPresenceParam);
    toneEq.airOn = isOn (eqAirParam);
    toneEq.setHpfFrequency (eqHpfHzParam->get());
    toneEq.setDeMudGain (eqDeMudDbParam->get());
    toneEq.setPresenceGain (eqPresenceDbParam->get());
    toneEq.setAirGain (eqAirDbParam->get());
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

TamsioProcessor::VoiceBand TamsioProcessor::measureVoiceBand (const juce::AudioBuffer<float>& chunk, bool learning) noexcept
{
    VoiceBand voiceBand;
    if (! isOn (autoParam) || levelSettled || learning)
        return voiceBand;

    const int numSamples = chunk.getNumSamples();
    double voiceSum = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const double v = voiceMagnitude (chunk, i);
        voiceBand.sumOfSquares += v * v;

        const auto high1 = static_cast<float> (voiceHighPass1.processSample (v, 0));
        const auto high2 = static_cast<float> (voiceHighPass2.processSample (high1, 0));
        const auto band = static_cast<float> (voiceLowPass.processSample (high2, 0));
        voiceSum += static_cast<double> (band) * band;
    }

    const double meanSquare = voiceSum / juce::jmax (1, numSamples);
    voiceBand.levelDb = meanSquare > silentMeanSquare ? static_cast<float> (10.0 * std::log10 (meanSquare)) : silenceDb;
    return voiceBand;
}

void TamsioProcessor::runLeveler (juce::AudioBuffer<float>& chunk, const VoiceBand& voiceBand, bool learning) noexcept
{
    levelerLoudnessMeter.process (chunk);

    const int blockLength = chunk.getNumSamples();
    const auto blockSeconds = static_cast<float> (blockLength / currentSampleRate);
    const bool leveling = isOn (autoParam) && ! learning;

    if (leveling)
    {
        const bool acx = levelModeParam->getIndex() == static_cast<int> (LevelMode::Acx);
        const float measuredDb = acx ? powerDb (levelerLoudnessMeter.shortPower) : loudnessToDb (levelerLoudnessMeter.kPower);
        const float gateDb = juce::jlimit (lowestGateDb, highestGateDb, levelerFloorDb() + gateAboveFloorDb);
        const float targetDb = targetRmsParam->get() + (acx ? acxTargetOffsetDb : 0.0f);
        const float density = compDensityParam->get();

        if (levelSettled)
            rideLevelerGain (measuredDb, gateDb, targetDb, density, blockSeconds);
        else
            settleLevelerGain (voiceBand, gateDb, targetDb, blockLength, blockSeconds);

        levelCompressor.setAttack (juce::jlimit (shortestAttackMs, longestAttackMs, compAttackParam->get()));
        levelCompressor.setRelease (juce::jlimit (shortestReleaseMs, longestReleaseMs, compReleaseParam->get()));
        levelCompressor.setSettings (LevelCompressor::settingsForDensity (targetDb, density));
    }
    else
    {
        levelGainDb -= levelGainDb * (1.0f - std::exp (-blockSeconds / offSeconds));
    }

    const float gain = levelGainDb > silenceDb ? std::pow (10.0f, 0.05f * levelGainDb) : 0.0f;
    chunk.applyGainRamp (0, blockLength, levelLinearGain, gain);
    levelLinearGain = gain;

    // Switched off, the compressor keeps running so its crossfade and delay stay in place.
    levelCompressor.setEnabled (leveling);
    levelCompressor.process (chunk);
}

void TamsioProcessor::rideLevelerGain (float measuredDb, float gateDb, float targetDb, float density, float blockSeconds) noexcept
{
    if (measuredDb > gateDb)
    {
        levelHoldSeconds = holdSeconds;
        const float goal = juce::jlimit (lowestGainDb, highestRideGainDb, targetDb - measuredDb);
        const float seconds = goal < levelGainDb ? fallingSeconds : risingSecondsAtNoDensity - risingSecondsPerDensity * density;
        const float k = 1.0f - std::exp (-blockSeconds / seconds);
        levelGainDb = juce::jmin (levelGainDb + fastestRiseDbPerSecond * blockSeconds, levelGainDb + (goal - levelGainDb) * k);
    }
    else if (levelHoldSeconds > 0.0f)
    {
        levelHoldSeconds -= blockSeconds;
    }
    else
    {
        levelGainDb -= levelGainDb * (1.0f - std::exp (-decayPerSecond * blockSeconds));
    }
}

void TamsioProcessor::settleLevelerGain (const VoiceBand& voiceBand, float gateDb, float targetDb, int blockLength, float blockSeconds) noexcept
{
    // The voiced time must be contiguous: an unvoiced block starts the count over.
    if (voiceBand.levelDb <= gateDb)
    {
        settleSeconds = 0.0f;
        settleSumSq = 0.0;
        settleSamples = 0;
        return;
    }

    settleSeconds += blockSeconds;
    settleSumSq += voiceBand.sumOfSquares;
    settleSamples += blockLength;
    if (settleSeconds < settleVoicedSeconds || settleSamples <= 0)
        return;

    const double meanSquare = settleSumSq / settleSamples;
    const float levelDb = meanSquare > silentMeanSquare ? static_cast<float> (10.0 * std::log10 (meanSquare)) : silenceDb;
    levelGainDb = juce::jlimit (lowestGainDb, highestSettleGainDb, targetDb - levelDb);
    levelHoldSeconds = holdSeconds;
    levelSettled = true;
}

float TamsioProcessor::levelerFloorDb() const noexcept
{
    return powerDb (levelerLoudnessMeter.floorPower);
}

void TamsioProcessor::runDeEsser (juce::AudioBuffer<float>& chunk, bool learning) noexcept
{
    deEsser.setEnabled (isOn (deessOnParam) && ! learning);
    deEsser.setListen (isOn (deessListenParam));
    deEsser.setFrequency (deessFreqParam->get());
    deEsser.setAmount (deessAmountParam->get());
    deEsser.setWidth (deessWidthParam->get());
    deEsser.process (chunk);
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

void TamsioProcessor::publishReadings (const juce::AudioBuffer<float>& chunk, const ChunkFacts& facts) noexcept
{
    const bool masterOn = facts.masterOn;
    const float levelGrDb = masterOn ? facts.levelGrDb : 0.0f;
    addWaveformRecords (chunk, facts, levelGrDb);

    const auto mode = static_cast<LevelMode> (levelModeParam->getIndex());
    const bool acx = mode == LevelMode::Acx;
    const float inputDb = loudnessDb (inputLoudnessMeter, acx);
    const float outputDb = loudnessDb (outputLoudnessMeter, acx);
    const float noiseFloorDb = powerDb (outputLoudnessMeter.floorPower);

    const float peak = blockTruePeak (facts);
    const float peakDb = peak > 0.0f ? juce::jmax (silenceDb, 20.0f * std::log10 (peak)) : silenceDb;
    const auto seconds = static_cast<float> (facts.durationSeconds);
    truePeakHold = peakDb >= truePeakHold ? peakDb : juce::jmax (truePeakHold - peakFallDbPerSecond * seconds, peakDb);

    if (outputDb > signalLoudnessDb)
        signalTimer = signalSeconds;
    else if (signalTimer > 0.0f)
        signalTimer = juce::jmax (0.0f, signalTimer - seconds);

    const DeliveryMeasures measures { truePeakHold, outputDb, noiseFloorDb };
    const bool specPass = signalTimer > 0.0f && masterOn
                          && meetsDeliverySpec (mode, measures, targetRmsParam->get(), ceilingParam->get());

    constexpr auto relaxed = std::memory_order_relaxed;
    auto& readings = meterReadings;
    readings.beginWrite();
    readings.inputLoudnessDb.store (inputDb, relaxed);
    readings.outputLoudnessDb.store (outputDb, relaxed);
    readings.truePeakDb.store (truePeakHold, relaxed);
    readings.noiseFloorDb.store (noiseFloorDb, relaxed);
    readings.specPass.store (specPass, relaxed);
    readings.levelGrDb.store (levelGrDb, relaxed);
    readings.pauseGrDb.store (masterOn ? facts.pauseGrDb : 0.0f, relaxed);
    readings.denoiseReductionDb.store (masterOn ? facts.denoiseReductionDb : 0.0f, relaxed);
    readings.deEssGrDb.store (masterOn ? facts.deEssGrDb : 0.0f, relaxed);
    readings.limiterGrDb.store (masterOn ? facts.limiterGrDb : 0.0f, relaxed);

    // The count goes out whatever the master; a click repaired while the
    // master is off raises the flag once it is on again.
    readings.clickCount.store (deClicker.getClickCounter(), relaxed);
    if (masterOn && deClicker.takeClickFlag())
        readings.clickFlag.store (true, relaxed);
    readings.hasNoiseProfile.store (denoiser.hasProfile(), relaxed);
    readings.endWrite();
}

// While the master crossfade runs, the output is partly dry: its own peak
// counts, with the processed estimate scaled by the share still processed.
float TamsioProcessor::blockTruePeak (const ChunkFacts& facts) const noexcept
{
    if (bypassMix >= bypassMixProcessed)
        return facts.outputTruePeak;
    if (facts.masterOn)
        return juce::jmax (facts.crossfadePeak, facts.outputTruePeak * bypassMix);
    return facts.crossfadePeak;
}

void TamsioProcessor::addWaveformRecords (const juce::AudioBuffer<float>& chunk, const ChunkFacts& facts, float levelGrDb) noexcept
{
    const bool hasAudio = facts.inputPeak > recordSignalPeak;
    if (! (hasAudio || (facts.transport.answered && facts.transport.playing)))
        return;

    // The input peak is read as far back as the output is delayed, so a record
    // compares input and output of the same moment.
    const int numSamples = chunk.getNumSamples();
    const int inputStart = ringIndex - chainLatency - numSamples;

    for (int i = 0; i < numSamples; ++i)
    {
        const float in = inputPeakRing[static_cast<size_t> (ringPosition (inputStart + i))];
        float out = 0.0f;
        for (int channel = 0; channel < chunk.getNumChannels(); ++channel)
            out = juce::jmax (out, std::abs (chunk.getReadPointer (channel)[i]));

        recordInputPeak = juce::jmax (recordInputPeak, in);
        recordOutputPeak = juce::jmax (recordOutputPeak, out);
        recordGrMax = juce::jmax (recordGrMax, levelGrDb);
        recordInputSumSq += static_cast<double> (in) * in;
        recordOutputSumSq += static_cast<double> (out) * out;
        if (++recordCount >= recordPeriod)
            pushWaveformRecord();
    }
}

// A full ring drops the record; either way the accumulator starts over.
void TamsioProcessor::pushWaveformRecord() noexcept
{
    const WaveformRecord record { recordInputPeak,
                                  static_cast<float> (std::sqrt (recordInputSumSq / recordCount)),
                                  recordOutputPeak,
                                  static_cast<float> (std::sqrt (recordOutputSumSq / recordCount)),
                                  recordGrMax };

    const int write = waveformWriteIndex.load (std::memory_order_relaxed);
    const int next = (write + 1) % waveformFifoSize;
    if (next != waveformReadIndex.load (std::memory_order_acquire))
    {
        waveformFifo[static_cast<size_t> (write)] = record;
        waveformWriteIndex.store (next, std::memory_order_release);
    }

    recordCount = 0;
    recordInputPeak = recordOutputPeak = recordGrMax = 0.0f;
    recordInputSumSq = recordOutputSumSq = 0.0;
}

MeterSnapshot TamsioProcessor::readMeterReadings() noexcept
{
    auto snapshot = meterReadings.snapshot();
    snapshot.clickFlag = meterReadings.clickFlag.exchange (false);
    return snapshot;
}

int TamsioProcessor::drainWaveformRecords (WaveformRecord* destination, int maxRecords) noexcept
{
    if (waveformFlushRequested.exchange (false, std::memory_order_acquire))
        waveformReadIndex.store (waveformWriteIndex.load (std::memory_order_acquire), std::memory_order_release);

    int read = waveformReadIndex.load (std::memory_order_relaxed);
    const int write = waveformWriteIndex.load (std::memory_order_acquire);
    int count = 0;

    while (read != write && count < maxRecords)
    {
        destination[count++] = waveformFifo[static_cast<size_t> (read)];
        read = (read + 1) % waveformFifoSize;
    }

    waveformReadIndex.store (read, std::memory_order_release);
    return count;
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
