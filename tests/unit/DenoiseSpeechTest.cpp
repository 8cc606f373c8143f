/*
 * Runs real speech buried in steady noise through the whole processor, with the denoiser as the
 * one working stage, and checks that the noise falls while the voice keeps its level. The fixture
 * builder mixes speech and noise and marks the voiced frames from the clean signal, before noise
 * blurs them. The test then teaches the processor a noise of the same amplitude, waits for the
 * learn to switch the denoiser on, and renders the mix at two depths. Each output is compared with
 * the input shifted by the reported latency, so energies are taken over the same stretch of sound.
 */
#include "engine/TamsioProcessor.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;
    constexpr int frameLength = 960;   // 20 ms
    constexpr int leadIn = 48000;      // noise only before the speech
    constexpr int tail = 24000;        // and after it

    double energy (const std::vector<float>& signal, size_t start, size_t length)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + length; ++i)
            sum += static_cast<double> (signal[i]) * signal[i];
        return sum;
    }

    // Both energies must be above zero and span equally many samples; half the energy reads as
    // about -3 dB.
    double levelChangeDb (double outputEnergy, double inputEnergy) { return 10.0 * std::log10 (outputEnergy / inputEnergy); }

    // The band where speech carries its voiced energy, 300 Hz to 3.4 kHz.
    std::vector<float> speechBand (const std::vector<float>& signal)
    {
        // The filters start from rest on each call. Input and output go through identical ones, so
        // their phase shift and settling affect both sides alike.
        juce::IIRFilter highPass, lowPass;
        highPass.setCoefficients (juce::IIRCoefficients::makeHighPass (rate, 300.0));
        lowPass.setCoefficients (juce::IIRCoefficients::makeLowPass (rate, 3400.0));
        auto band = signal;
        highPass.processSamples (band.data(), static_cast<int> (band.size()));
        lowPass.processSamples (band.data(), static_cast<int> (band.size()));
        return band;
    }

    // Speech from the packaged recordings in the middle of steady noise 20 dB
    // below the speech's voiced level; `voiced` marks the 20 ms frames where
    // the clean speech is within 20 dB of its loudest frame.
    struct NoisySpeech
    {
        std::vector<float> noisy;
        std::vector<bool> voiced;
        float noiseAmplitude = 0.0f;
    };

    // The speech needs at least one non-zero sample, or no frame counts as voiced and the power
    // below divides by zero.
    NoisySpeech makeNoisySpeech (const std::vector<float>& speech)
    {
        NoisySpeech fixture;
        std::vector<float> clean (static_cast<size_t> (leadIn), 0.0f);
        clean.insert (clean.end(), speech.begin(), speech.end());
        clean.resize (clean.size() + static_cast<size_t> (tail), 0.0f);
        // Drops the incomplete last frame: 100500 samples hold 104 whole frames and become 99840.
        clean.resize (clean.size() / frameLength * frameLength);

        const size_t numFrames = clean.size() / frameLength;
        double loudest = 0.0;
        for (size_t f = 0; f < numFrames; ++f)
            loudest = std::max (loudest, energy (clean, f * frameLength, frameLength));

        double voicedEnergy = 0.0;
        size_t voicedSamples = 0;
        for (size_t f = 0; f < numFrames; ++f)
        {
            // An energy ratio of 0.01 is 20 dB down.
            const bool voiced = energy (clean, f * frameLength, frameLength) > loudest * 0.01;
            fixture.voiced.push_back (voiced);
            if (voiced)
            {
                voicedEnergy += energy (clean, f * frameLength, frameLength);
                voicedSamples += frameLength;
            }
        }

        // White noise uniform in -a..a has the power a^2 / 3.
        const double speechPower = voicedEnergy / static_cast<double> (voicedSamples);
        // Dividing the power by 100 puts the noise 20 dB down. Speech at 0.1 RMS has power 0.01,
        // which gives a = sqrt (0.0003), about 0.017, and noise at 0.01 RMS.
        fixture.noiseAmplitude = static_cast<float> (std::sqrt (3.0 * speechPower / 100.0));
        const auto noise = testing_support::whiteNoise (static_cast<int> (clean.size()), fixture.noiseAmplitude, 21);
        fixture.noisy.resize (clean.size());
        for (size_t i = 0; i < clean.size(); ++i)
            fixture.noisy[i] = clean[i] + noise[i];
        return fixture;
    }

    // Keeps the length: zeros fill the start and the last samples drop off. The latency must lie
    // between zero and the signal's length.
    std::vector<float> delayed (const std::vector<float>& signal, int latency)
    {
        std::vector<float> out (signal.size(), 0.0f);
        std::copy (signal.begin(), signal.end() - latency, out.begin() + latency);
        return out;
    }
}

TEST (DenoiseSpeech, LearnedProfileCleansNoisySpeechAndKeepsTheVoice)
{
    const auto speech = testing_support::loadPackagedSpeech();
    ASSERT_FALSE (speech.empty()) << "alsa-utils' recordings are missing";
    const auto fixture = makeNoisySpeech (speech);

    // Only the denoiser works (the learn switches it on): every other stage is
    // off from the start.
    testing_support::ProcessorHarness harness (1, rate, blockSize);
    harness.switchStagesOff();
    harness.prepare (rate, blockSize);
    auto& processor = harness.processor;

    processor.startNoiseLearning();
    // Same amplitude as in the mix but another seed, so the profile is learned from the noise's
    // statistics and not from the very samples it is tested on.
    harness.runMono (testing_support::whiteNoise (2 * 48000, fixture.noiseAmplitude, 22), blockSize);
    processor.stopNoiseLearning();
    // One more block runs after the stop before the state is read.
    harness.runMono (testing_support::whiteNoise (blockSize, fixture.noiseAmplitude, 23), blockSize);
    ASSERT_EQ (processor.noiseLearnState.load(), static_cast<int> (NoiseLearnState::Learned));
    testing_support::pumpMessagesUntil ([&] { return processor.valueTreeState.getRawParameterValue ("denoiseOn")->load() == 1.0f; });
    ASSERT_EQ (processor.valueTreeState.getRawParameterValue ("denoiseOn")->load(), 1.0f);

    const int latency = processor.getLatencySamples();
    const auto input = delayed (fixture.noisy, latency);
    const auto inputBand = speechBand (input);

    struct Pass { float depth; };
    for (const Pass pass : { Pass { 0.6f }, Pass { 0.0f } })
    {
        SCOPED_TRACE (pass.depth);
        // Both depths run on the same harness, so they share one learned profile.
        harness.setParameter ("denoiseDepth", pass.depth);
        const auto output = harness.runMono (fixture.noisy, blockSize)[0];
        const auto outputBand = speechBand (output);

        // The noise before the speech, once the lead-in has passed the delay.
        const size_t noiseStart = static_cast<size_t> (latency + leadIn / 4), noiseLength = static_cast<size_t> (leadIn / 2);
        // The window covers 0.25 s to 0.75 s of the lead-in, ending 0.25 s before the speech
        // starts.
        const double noiseChangeDb = levelChangeDb (energy (output, noiseStart, noiseLength), energy (input, noiseStart, noiseLength));

        double voicedIn = 0.0, voicedOut = 0.0;
        double quietestFrameDb = 0.0, loudestFrameDb = -100.0;
        for (size_t f = 0; f < fixture.voiced.size(); ++f)
        {
            const size_t start = f * frameLength + static_cast<size_t> (latency);
            // Skips frames whose delayed end lies past the output, and the first quarter second,
            // where the previous pass may still ring out. With 960-sample frames, frame 13 is the
            // first measured.
            if (start + frameLength > output.size() || start < static_cast<size_t> (latency + leadIn / 4))
                continue;
            const double frameChangeDb = levelChangeDb (energy (output, start, frameLength), energy (input, start, frameLength));
            quietestFrameDb = std::min (quietestFrameDb, frameChangeDb);
            loudestFrameDb = std::max (loudestFrameDb, frameChangeDb);
            if (fixture.voiced[f])
            {
                voicedIn += energy (inputBand, start, frameLength);
                voicedOut += energy (outputBand, start, frameLength);
            }
        }
        // Energies are summed before the ratio is taken, so loud voiced frames weigh more than
        // faint ones.
        const double voicedChangeDb = levelChangeDb (voicedOut, voicedIn);

        EXPECT_GT (voicedChangeDb, -3.0);
        EXPECT_LT (voicedChangeDb, 3.0);
        if (pass.depth > 0.0f)
        {
            // At most a tenth of the noise energy may remain.
            EXPECT_LE (noiseChangeDb, -10.0);
        }
        else
        {
            // At depth 0 no bin's gain goes below -4 dB and none above 0 dB.
            EXPECT_GE (quietestFrameDb, -4.5);
            // Half a dB of slack on either side of the gain limits.
            EXPECT_LE (loudestFrameDb, 0.5);
        }
    }
}
