#pragma once

#include "editor/update/UpdateChecker.h"
#include "engine/FactoryPreset.h"
#include "engine/MeterReadings.h"
#include "engine/NoiseLearnState.h"
#include "engine/ParameterSet.h"
#include "engine/StoredNoiseProfile.h"
#include "engine/WaveformRecord.h"
#include "engine/dsp/BiquadStage.h"
#include "engine/dsp/DeClicker.h"
#include "engine/dsp/DeEsser.h"
#include "engine/dsp/Denoiser.h"
#include "engine/dsp/LevelCompressor.h"
#include "engine/dsp/LoudnessMeter.h"
#include "engine/dsp/OutputClipper.h"
#include "engine/dsp/OutputLimiter.h"
#include "engine/dsp/PauseGate.h"
#include "engine/dsp/ToneEq.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// The plug-in's audio processor: one per plug-in instance, created by either
// module's wrapper. It owns the parameters, the chain and everything the audio
// thread publishes for the editor.
class TamsioProcessor : public juce::AudioProcessor,
                        public juce::AsyncUpdater
{
public:
    TamsioProcessor();
    ~TamsioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void handleAsyncUpdate() override;

    // Tells the host that state outside the parameters changed; callable from
    // any thread (off the message thread it completes asynchronously).
    void notifyHostStateChanged();

    // Output-stage steps of the chain that need no state of their own. The trim
    // multiplies the whole buffer when the stage is on and |trimDb| > 0.01; the
    // mono check folds channels 0 and 1 together (a silent side takes a copy of
    // the other instead of halving the level).
    static void applyOutputTrim (juce::AudioBuffer<float>& buffer, bool outputOn, float trimDb) noexcept;
    static void applyMonoCheck (juce::AudioBuffer<float>& buffer, bool outputOn, bool monoCheckOn) noexcept;

    // How the mono check folds: a side that stays under the silence level
    // takes a copy of the other, else both take the mean.
    enum class MonoFold { mean, copyLeft, copyRight };
    static MonoFold monoFoldFor (float peakLeft, float peakRight) noexcept;
    static void applyMonoFold (juce::AudioBuffer<float>& buffer, MonoFold fold) noexcept;

    // Program-driven changes (message thread). Each value is one complete host
    // gesture, given in the parameter's own units; an unknown ID is skipped.
    void setParameterValue (juce::RangedAudioParameter& parameter, float value);
    void setParameterValue (const juce::String& parameterId, float value);
    void selectLevelMode (int mode);
    static const FactoryPreset::Table& getFactoryPresets();
    void loadFactoryPreset (int index);
    void resetToneEqCurves();

    // User presets: one state blob per file in the per-user presets folder.
    // A save returns whether the file was written; only then does its name
    // (the typed name through PresetFileName, or the spelling of an existing
    // preset that differs only in case) become current. A delete moves
    // the file to the trash where the platform has one.
    static juce::File getPresetsFolder();
    static juce::StringArray getUserPresetNames();
    bool saveUserPreset (const juce::String& name);
    void loadUserPreset (const juce::String& name);
    void deleteUserPreset (const juce::String& name);

    // The editor size and hover-tips choice shared by every instance.
    static juce::File getUiSettingsFile();
    void saveUiSettings();
    void loadUiSettings();

    // Noise-profile capture and files (message thread). A learn runs on the
    // audio thread from the block that takes the start request to the block
    // that takes the stop; when no audio runs, the message thread finishes it.
    void startNoiseLearning();
    void stopNoiseLearning();
    void finishLearningOffAudioThread();
    bool loadNoiseProfileFile (const juce::File& file);
    bool saveNoiseProfileFile (const juce::File& file);

    // Members the editor reads and writes on the message thread.
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState valueTreeState;
    juce::String currentPresetName { "INIT - Default" };
    int editorWidth = 1140;
    int editorHeight = 652;
    bool showTooltips = true;
    UpdateChecker updateChecker;
    std::atomic<double> publishedSampleRate { 48000.0 }; // written by prepareToPlay, which some hosts call off the message thread

    MeterReadings meterReadings;

    // Message thread: one block's set of readings as plain values. The click
    // flag is taken, so each repaired click is reported by exactly one snapshot.
    MeterSnapshot readMeterReadings() noexcept;

    // Message thread: honours a pending flush, then moves at most maxRecords of
    // the unread waveform records, oldest first, into destination; returns how
    // many it moved.
    int drainWaveformRecords (WaveformRecord* destination, int maxRecords) noexcept;

    static constexpr int waveformFifoSize = 512;
    std::array<WaveformRecord, waveformFifoSize> waveformFifo {};
    std::atomic<int> waveformWriteIndex { 0 };  // written by the audio thread only
    std::atomic<int> waveformReadIndex { 0 };   // written by the editor only
    std::atomic<bool> waveformFlushRequested { false };

    std::atomic<bool> learnStartRequested { false };
    std::atomic<bool> learnStopRequested { false };
    std::atomic<int> noiseLearnState { 0 };
    std::atomic<float> learnSeconds { 0.0f };
    std::atomic<float> profileNoiseDb { -100.0f };
    std::atomic<float> learnPeakDb { -100.0f };

    static constexpr int profileDisplayBands = 48;
    juce::SpinLock profileDisplayLock;
    std::array<float, profileDisplayBands> profileDisplay {};
    std::array<float, profileDisplayBands> getNoiseProfileDisplay() const;

    // The leveler's gain after the last block, in dB (audio thread state).
    float getLevelGainDb() const noexcept { return levelGainDb; }

private:
    class ParamDirtyWatcher : public juce::AudioProcessorParameter::Listener
    {
    public:
        explicit ParamDirtyWatcher (TamsioProcessor& ownerToNotify) : owner (ownerToNotify) {}
        ~ParamDirtyWatcher() override = default;
        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    private:
        TamsioProcessor& owner;
    };

    // The message thread's hold on denoiseLock: a few immediate retries, then
    // yielding between retries. The audio thread never waits for this lock and
    // keeps it for one block's denoising at most.
    class ScopedDenoiseLock
    {
    public:
        explicit ScopedDenoiseLock (TamsioProcessor& ownerToLock) noexcept;
        ~ScopedDenoiseLock();

    private:
        TamsioProcessor& owner;
        JUCE_DECLARE_NON_COPYABLE (ScopedDenoiseLock)
    };

    struct Transport
    {
        bool answered = false;
        bool playing = false;
    };

    // What the slices of one grid step leave for the readings: the largest
    // of each value over the step's slices.
    struct StepFacts
    {
        bool masterOn = true;        // as the step's last slice read it
        float crossfadePeak = 0.0f;  // largest output magnitude of the crossfaded samples
        float outputTruePeak = 0.0f; // the output stage's true-peak estimate, linear

        // Reductions in positive dB of the stages that were on (0 when off).
        float levelGrDb = 0.0f;
        float pauseGrDb = 0.0f;
        float denoiseReductionDb = 0.0f; // the denoiser's own reading after the slice
        float deEssGrDb = 0.0f;
        float limiterGrDb = 0.0f;

        // The denoiser's hops that reduced, and their summed reductions in dB.
        int denoiseHops = 0;
        double denoiseReductionSum = 0.0;

        void takeSlice (const StepFacts& slice) noexcept;
        float denoiseMeanDb() const noexcept; // over the step's hops, else the last reading
    };

    // What the last whole grid step publishes besides the live meter levels.
    struct StepReadings
    {
        bool specPass = false;
        float levelGrDb = 0.0f;
        float pauseGrDb = 0.0f;
        float denoiseReductionDb = 0.0f;
        float deEssGrDb = 0.0f;
        float limiterGrDb = 0.0f;
    };

    // What the leveler learns from one grid step of the unprocessed input while
    // it settles; samples is 0 when nothing of the step was measured.
    struct VoiceBand
    {
        float levelDb = -100.0f; // mean power of the 140 Hz .. 3.4 kHz band
        double sumOfSquares = 0.0; // of the mono input
        int samples = 0;
    };

    void lookUpParameters();
    void stampBlock() noexcept;
    static void clearExtraOutputs (juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept;
    Transport followTransport (int blockLength) noexcept;
    bool canProcess (const juce::AudioBuffer<float>& buffer) const noexcept;
    int processedChannels (const juce::AudioBuffer<float>& buffer) const noexcept;
    template <typename SliceLength, typename SliceFunction>
    void forEachSlice (juce::AudioBuffer<float>& buffer, SliceLength&& longestSlice, SliceFunction&& function) noexcept;
    void processSlice (juce::AudioBuffer<float>& slice, const Transport& transport) noexcept;
    void endStep (int numChannels, bool learning) noexcept;
    void writeInputRings (const juce::AudioBuffer<float>& chunk) noexcept;
    void runDeClicker (juce::AudioBuffer<float>& chunk) noexcept;
    void measureVoiceBand (const juce::AudioBuffer<float>& slice, bool learning) noexcept;
    VoiceBand finishVoiceWindow() noexcept;
    void runLeveler (juce::AudioBuffer<float>& slice) noexcept;
    void decideLevelerStep (const VoiceBand& voiceBand, int numChannels, bool learning) noexcept;
    // The leveler's measured level (400 ms) and its fast level (50 ms), in dB.
    struct LevelerLevels
    {
        float measuredDb;
        float fastDb;
    };
    // Each returns whether the block counted as voice.
    bool rideLevelerGain (LevelerLevels levels, float gateDb, float targetDb, float density, float blockSeconds) noexcept;
    bool settleLevelerGain (const VoiceBand& voiceBand, float gateDb, float targetDb) noexcept;
    float levelerFloorDb() const noexcept;
    void runPauseGate (juce::AudioBuffer<float>& chunk, bool learning) noexcept;
    void runDeEsser (juce::AudioBuffer<float>& chunk, bool learning) noexcept;
    OutputClipper::BlockResult runOutputStage (juce::AudioBuffer<float>& chunk, bool learning) noexcept;
    void runMonoCheck (juce::AudioBuffer<float>& slice, bool active) noexcept;
    float applyMasterBypass (juce::AudioBuffer<float>& chunk, bool masterOn) noexcept;
    void readDelayedDry (juce::AudioBuffer<float>& chunk) const noexcept;
    void updateToneEq() noexcept;
    void publishReadings (bool masterOn) noexcept;
    void updateStepReadings (const StepFacts& facts) noexcept;
    void addWaveformRecords (const juce::AudioBuffer<float>& slice, const Transport& transport) noexcept;
    void pushWaveformRecord (const WaveformRecord& record) noexcept;
    void clearWaveformRecords() noexcept;
    float stepTruePeak (const StepFacts& facts) const noexcept;
    int ringPosition (int position) const noexcept { return static_cast<int> (static_cast<unsigned> (position) & ringMask); }
    int largestChunk() const noexcept { return ringSize - chainLatency; }
    void resetProcessingState() noexcept;
    void resetChainState() noexcept;
    void resetGrid() noexcept;
    void prepareLeveler (double sampleRate);
    void resetLeveler() noexcept;
    void resetTransportTracking() noexcept;
    bool isLearning() const noexcept;
    bool tryLockDenoiser() noexcept;
    void unlockDenoiser() noexcept;
    void serviceNoiseRequests() noexcept;
    bool runDenoiser (juce::AudioBuffer<float>& chunk) noexcept;
    bool completeNoiseLearning (bool fromAudio) noexcept;
    bool audioRanRecently() const noexcept;
    void setLearnState (NoiseLearnState state) noexcept;
    void publishInstalledProfile() noexcept;
    void publishProfileAfterPrepare() noexcept;

    // The profile of a restored state or a loaded file: installed at once and
    // again, idempotently, by the next block; it becomes the profile that the
    // state keeps. Refused, changing nothing, unless it holds exactly 2048
    // finite, non-negative values.
    bool installStateProfile (const float* values, int count);
    // A restored state without a profile: the denoiser's profile, the
    // published curve, level and status and the state copy are cleared.
    void clearStateProfile();
    // The profile the state getter writes: the published copy, else a profile
    // waiting to be installed, else the denoiser's own; empty without one.
    void copyProfileForState (StoredNoiseProfile& destination);
    void sizeRings (int maximumBlockSize);
    void sendGesture (juce::RangedAudioParameter& parameter, float normalisedValue);

    // Applies a state blob; false, with nothing changed, when it holds none.
    bool applyState (const void* data, int sizeInBytes);
    // The files of a preset: every one in the folder whose name matches in
    // any case, in name order; empty when the name is not a safe one.
    static juce::Array<juce::File> presetFilesFor (const juce::String& name);

    double currentSampleRate = 48000.0;
    int chainLatency = 0;

    DeClicker deClicker;
    Denoiser denoiser;

    // Only the audio thread and the preparation step touch the chain's tone EQ.
    ToneEq toneEq;
    LoudnessMeter inputLoudnessMeter;
    LoudnessMeter levelerLoudnessMeter;
    LoudnessMeter outputLoudnessMeter;
    LevelCompressor levelCompressor;
    PauseGate pauseGate;
    DeEsser deEsser;
    OutputLimiter outputLimiter;
    OutputClipper outputClipper;

    // What the waveform record being filled has gathered so far (audio thread only).
    struct RecordAccumulator
    {
        int count = 0;
        bool hasAudio = false; // the host played or the input was audible meanwhile
        float inputPeak = 0.0f, outputPeak = 0.0f, grMax = 0.0f;
        double inputSumSq = 0.0, outputSumSq = 0.0;

        WaveformRecord record() const noexcept;
    };
    double recordRate = 48000.0;
    int recordPeriod = 480;
    RecordAccumulator recordAccumulator;

    // The dry ring holds two channels per frame (a mono input in both); the
    // input peak ring the largest input magnitude of each frame. Both are a
    // power of two long, at least the largest announced block plus the latency,
    // so every latency-aligned read of a block is exact.
    static constexpr int minimumRingSize = 16384;
    std::vector<float> inputPeakRing;
    std::vector<float> bypassDryRing;
    int ringSize = 0;
    unsigned ringMask = 0;
    int ringIndex = 0;
    float bypassMix = 1.0f;
    float bypassCoef = 0.002f;
    bool bypassedSinceLastBlock = false; // the host's bypass ran blocks since the last processed one

    // Whatever the chain does once per stretch of audio (the leveler's and the
    // mono check's decisions, the held true peak, the verdict and the
    // published reductions) happens once per grid step of gridStep samples,
    // counted from the last preparation, reset or transport edge, all of
    // which start the state it governs over: the host block is cut into
    // slices that end on the grid, so the output does not depend on the
    // host's block sizes. A decision for a step is taken from what the steps
    // before it measured.
    int gridStep = 512;
    int gridPhase = 0; // samples of the current step already processed
    StepFacts stepFacts;
    StepReadings stepReadings;
    MonoFold monoFold = MonoFold::mean;
    float monoPeakLeft = 0.0f, monoPeakRight = 0.0f; // of the current step, before the fold

    juce::AudioParameterBool* masterActiveParam = nullptr;
    juce::AudioParameterBool* declickOnParam = nullptr;
    juce::AudioParameterFloat* declickSensParam = nullptr;
    juce::AudioParameterFloat* declickReduceParam = nullptr;
    juce::AudioParameterFloat* declickHfParam = nullptr;
    juce::AudioParameterBool* declickListenParam = nullptr;
    juce::AudioParameterBool* denoiseOnParam = nullptr;
    juce::AudioParameterFloat* denoiseDepthParam = nullptr;
    juce::AudioParameterBool* eqOnParam = nullptr;
    juce::AudioParameterBool* eqCleanParam = nullptr;
    juce::AudioParameterBool* eqDeMudParam = nullptr;
    juce::AudioParameterBool* eqPresenceParam = nullptr;
    juce::AudioParameterBool* eqAirParam = nullptr;
    juce::AudioParameterFloat* eqHpfHzParam = nullptr;
    juce::AudioParameterFloat* eqDeMudDbParam = nullptr;
    juce::AudioParameterFloat* eqPresenceDbParam = nullptr;
    juce::AudioParameterFloat* eqAirDbParam = nullptr;
    juce::AudioParameterBool* autoParam = nullptr;
    juce::AudioParameterChoice* levelModeParam = nullptr;
    juce::AudioParameterFloat* targetRmsParam = nullptr;
    juce::AudioParameterFloat* compDensityParam = nullptr;
    juce::AudioParameterFloat* compAttackParam = nullptr;
    juce::AudioParameterFloat* compReleaseParam = nullptr;
    juce::AudioParameterBool* gateOnParam = nullptr;
    juce::AudioParameterFloat* gateThresholdParam = nullptr;
    juce::AudioParameterFloat* gateRangeParam = nullptr;
    juce::AudioParameterFloat* gateReleaseParam = nullptr;
    juce::AudioParameterBool* deessOnParam = nullptr;
    juce::AudioParameterFloat* deessFreqParam = nullptr;
    juce::AudioParameterFloat* deessAmountParam = nullptr;
    juce::AudioParameterFloat* deessWidthParam = nullptr;
    juce::AudioParameterBool* deessListenParam = nullptr;
    juce::AudioParameterBool* outputOnParam = nullptr;
    juce::AudioParameterFloat* ceilingParam = nullptr;
    juce::AudioParameterChoice* limiterSpeedParam = nullptr;
    juce::AudioParameterFloat* outputTrimParam = nullptr;
    juce::AudioParameterBool* monoCheckParam = nullptr;

    // Leveler state (audio thread only). The voice-band filters measure the
    // input while the leveler settles, one state pair each.
    BiquadStage voiceHighPass1;
    BiquadStage voiceHighPass2;
    BiquadStage voiceLowPass;
    float levelGainDb = 0.0f;
    float levelLinearGain = 1.0f;     // at the end of the current step
    float levelStepStartGain = 1.0f;  // at its start; the gain ramps between the two
    float levelHoldSeconds = 0.0f;
    bool levelSettled = false;
    float settleSeconds = 0.0f;
    double settleSumSq = 0.0;
    int settleSamples = 0;
    double voiceWindowBandSum = 0.0;  // the voice band of the current step
    double voiceWindowSumSq = 0.0;
    int voiceWindowCount = 0;

    bool wasPlaying = false;
    bool hadPosition = false;
    std::int64_t lastPosition = 0;
    std::int64_t expectedPosition = 0;

    float signalTimer = 0.0f;
    float truePeakHold = -100.0f;

    // Try-lock over the denoiser's profile and learning state: the audio thread
    // only ever tries it, the message thread spins on it.
    std::atomic<int> denoiseLock { 0 };
    std::atomic<bool> audioRunning { false };
    std::atomic<std::uint32_t> lastBlockMs { 0 };
    std::atomic<bool> profileLearnedPending { false };
    std::atomic<bool> hostNotifyPending { false };
    std::atomic<bool> restoringState { false };
    std::atomic<float> suggestedDenoiseDepth { 0.38f };
    StoredNoiseProfile loadedProfile;
    StoredNoiseProfile profileForState;
    std::atomic<bool> loadedProfilePending { false };

    ParamDirtyWatcher dirtyWatcher { *this };

    friend struct ProcessorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamsioProcessor)
};
