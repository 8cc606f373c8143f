#pragma once

#include "engine/dsp/DeClickChannel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// Removes short mouth clicks from speech. Every channel is analysed with a
// 128-point FFT every 32 samples; a frame whose level in one of four
// high-frequency bands stands far above both the frames before and after it
// has its protruding bins pulled back toward their neighbours' level and is
// resynthesised. The output is delayed by 352 samples at every rate, whether
// the stage is on or off; switching crossfades between the delayed dry signal
// and the processed one.
class DeClicker
{
public:
    static constexpr int latencySamples = DeClickChannel::delaySamples;
    static constexpr int numBands = DeClickChannel::numBands;

    DeClicker() noexcept;

    void setEnabled (bool shouldBeEnabled) noexcept;
    void setSensitivity (float newSensitivity) noexcept;  // 0..1
    void setReductionDb (float newReductionDb) noexcept;  // dB, 6..36
    void setHfFocus (float newHfFocus) noexcept;          // 0..1, lowest repaired frequency 1400..3400 Hz
    void setListenDelta (bool shouldListen) noexcept;     // output what was removed, +10 dB

    void prepare (double newSampleRate, int newNumChannels);
    void reset() noexcept;

    // Processes channels 0 .. min(buffer channels, prepared channels) - 1 in
    // place; further channels pass unchanged.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // Clicks repaired on channel 0 since the last reset, at most one every 12
    // frames; the flag is set with each and cleared by taking it.
    int getClickCounter() const noexcept { return clickCounter; }
    bool takeClickFlag() noexcept;

    int getBandStart (int band) const noexcept { return bandStart[static_cast<size_t> (band)]; }
    int getBandEnd (int band) const noexcept { return bandEnd[static_cast<size_t> (band)]; }
    int getFocusBin() const noexcept { return focusBin; }
    float getBandRatio() const noexcept { return bandRatio; }
    float getBinRatio() const noexcept { return binRatio; }
    float getRepairLevel() const noexcept { return repairLevel; }

private:
    static constexpr int frameLength = DeClickChannel::frameLength;
    static constexpr int numBins = DeClickChannel::numBins;
    using Spectrum = DeClickChannel::Spectrum;

    void updateBands() noexcept;
    void updateThresholds() noexcept;
    void processRun (DeClickChannel& channel, float* samples, int count) noexcept;
    void processFrame (DeClickChannel& channel, bool countClicks) noexcept;
    void analyse (DeClickChannel& channel) noexcept;
    bool findRepairGains (const DeClickChannel& channel, std::array<float, numBins>& gains) const noexcept;
    void resynthesise (DeClickChannel& channel, const Spectrum& centre, const std::array<float, numBins>* gains) noexcept;

    // The 128-point FFT, made stage by stage from the length-2 butterflies up
    // with the operands and twiddles of the in-place form on bit-reversed
    // input, so it gives the same results bit for bit; the stages hand their
    // results between fftRe/fftIm and workRe/workIm in the order the next
    // stage reads them (see selfSortingStage). The forward transform takes the
    // windowed frame and writes bins 0..64 into slot; the inverse takes the
    // conjugate-symmetric spectrum of bins 0..64, computes only its real
    // output into fftRe and leaves the 1/128 to synthesisWindow.
    void forwardTransform (const DeClickChannel& channel, Spectrum& slot) noexcept;
    void inverseTransform (const std::array<float, numBins>& re, const std::array<float, numBins>& im) noexcept;
    void middleStages (const float* wRe, const float* wIm) noexcept;

    double sampleRate = 48000.0;
    int numChannels = 2;
    bool enabled = true;
    float sensitivity = 0.55f;
    float reduceDb = 24.0f;
    float hfFocus = 0.1f;
    bool listenDelta = false;
    std::array<int, numBands> bandStart {};
    std::array<int, numBands> bandEnd {};
    int focusBin = 2;
    float olaGain = 0.5f;
    int clickCounter = 0;
    bool clickFlag = false;

    // Detection thresholds derived from the sensitivity, and the level that
    // the excess of a fully repaired bin is scaled to.
    float bandRatio = 1.0f;
    float binRatio = 1.0f;
    float repairLevel = 1.0f;

    std::array<float, frameLength> window {};

    // The twiddle factors of every butterfly, those of length L at
    // L / 2 - 1 .. L - 2, as the stage's step advanced by complex
    // multiplication in single precision gives them; forward and inverse.
    struct Twiddles
    {
        std::array<float, frameLength - 1> re {};
        std::array<float, frameLength - 1> im {};
    };
    std::array<Twiddles, 2> twiddles {};

    // The window with the overlap-add gain and the inverse's 1/128 folded in:
    // both are powers of two, so the products round exactly as when applied
    // one after the other.
    std::array<float, frameLength> synthesisWindow {};

    std::vector<DeClickChannel> channels;
    std::array<float, frameLength> fftRe {};
    std::array<float, frameLength> fftIm {};
    std::array<float, frameLength> workRe {};
    std::array<float, frameLength> workIm {};
};
