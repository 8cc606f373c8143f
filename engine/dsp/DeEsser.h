#pragma once

#include "engine/dsp/BiquadStage.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

// Sibilance control: a mono detector compares a narrow band around the chosen
// frequency (the S band) with the voice body (150 Hz .. 2.5 kHz) and checks the
// zero-crossing rate; when the S band stands out, a peaking cut at the same
// frequency is applied to every channel 1.5 ms later (the lookahead), so the
// cut is in place when the sibilant arrives. Listen mode outputs the S band.
class DeEsser
{
public:
    DeEsser();

    // Quality factor of the cut for a width setting (0..1): wider is lower.
    static float qForWidth (float width) noexcept;
    // Quality factor of the two detector band-passes for the cut's quality factor.
    static double bandQForCutQ (float cutQ) noexcept;

    void setEnabled (bool shouldCut) noexcept;
    void setListen (bool shouldListen) noexcept;
    void setFrequency (float hertz) noexcept;   // 2500 .. 11000 Hz
    void setAmount (float newAmount) noexcept;  // 0 .. 1; the largest cut is 14 dB x amount
    void setWidth (float width) noexcept;       // 0 .. 1

    void prepare (double newSampleRate, int newNumChannels);
    void reset() noexcept;

    // Channels 0 .. min(buffer channels, prepared channels) - 1 are delayed by
    // the lookahead whether on or off; further channels pass unchanged.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    int getLookahead() const noexcept { return lookahead; }
    bool isEnabled() const noexcept { return enabled; }
    // Largest cut of the last block in dB; 0 while off.
    float getGainReductionDb() const noexcept { return grDb; }

private:
    struct Detection
    {
        double offsetDb;
        double thresholdPower;
        double maxCutDb;
        double kneeRatio;       // S-band to body ratio at the foot of the cut's knee
        double saturationRatio; // ratio from which the cut is the largest one
    };

    // What changes sample by sample; a block keeps it in registers.
    struct Running
    {
        double zcRate = 0.0;
        double cutDb = 0.0;
        double designedCutDb = 0.0;
        double mix = 0.0;
        float prevMono = 0.0f;
        int pos = 0;
        std::uint32_t sampleCounter = 0; // only its value modulo 8 matters; wraps by definition
    };

    struct Lanes;
    struct Chunk;

    void updateFilters() noexcept;
    void designCut (double cutDb) noexcept;
    Detection detectionForAmount() const noexcept;
    void mixDown (const float* const* audio, int start, int channels, Running& r, Chunk& chunk) const noexcept;
    void detect (Lanes& lanes, Running& values, Chunk& chunk) const noexcept;
    void findWantedCuts (const Detection& detection, Chunk& chunk) const noexcept;
    static double kneeCutDb (const Detection& detection, double ratio, bool voiced) noexcept;
    void follow (Running& r, double wanted, double& blockMax) const noexcept;
    bool needsRedesign (Running& r) const noexcept;
    void followWhileListening (Running& r, const Chunk& chunk, double& blockMax) noexcept;
    template <typename CutSample, typename TakeDesign>
    void followAndCut (Running& r, Chunk& chunk, double& blockMax, CutSample&& cutSample, TakeDesign&& takeDesign) noexcept;
    void cutChunk (float* const* audio, int start, int channels, Lanes& lanes, Running& r, Chunk& chunk, double& blockMax) noexcept;

    double sampleRate = 48000.0;
    int numChannels = 2;
    bool enabled = false;
    bool listen = false;
    float frequency = 6000.0f;
    float amount = 0.45f;
    float q = 2.2f;
    float grDb = 0.0f;
    BiquadStage cutStage;
    PeakShape cutShape;
    BiquadStage bandPass1, bandPass2;
    BiquadStage bodyHighPass, bodyLowPass;
    double sEnv = 1.0e-12;
    double bodyEnv = 1.0e-12;
    double sEnvCoef = 0.0;
    double bodyEnvCoef = 0.0;
    double zcCoef = 0.0;
    double attackCoef = 0.0;
    double releaseCoef = 0.0;
    double mixCoef = 0.0;
    double sibilantCrossingRate = 0.0;
    int lookahead = 72;
    Running running;
    std::vector<float> delayRing;
    std::vector<float> sDelay;
};
