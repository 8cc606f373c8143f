#include "tests/support/LargestTruePeak.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TestHelpers.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

using testing_support::ProcessorHarness;

// Every level mode on a table of materials, rendered through the whole
// processor as a host runs it and measured the way a delivery platform does
// (integrated loudness and 4x true peak by libebur128).
namespace
{
    constexpr int blockSize = 512;
    constexpr double renderSeconds = 8.0;
    constexpr double settleSeconds = 3.0; // the measurement starts here
    constexpr double cleanFloorBelowVoiceDb = 60.0;
    constexpr double roomNoiseBelowVoiceDb = 25.0;
    constexpr double learnSeconds = 2.0;

    struct Mode
    {
        const char* name;
        int index;
        float targetDb;
        float ceilingDb;
    };

    const Mode modes[] = {
        { "ACX", 0, -20.0f, -3.0f },
        { "PODCAST", 1, -16.0f, -1.0f },
        { "COMMERCIAL", 2, -14.0f, -1.0f },
        { "PROMO", 3, -12.0f, -0.8f },
    };

    using Channels = std::vector<std::vector<float>>;

    struct Material
    {
        std::string name;
        Channels audio;
        Channels noiseOnly; // what the profile is learned from; empty for clean material
    };

    double rmsDb (const std::vector<float>& signal)
    {
        double sum = 0.0;
        for (const float x : signal)
            sum += static_cast<double> (x) * x;
        return 10.0 * std::log10 (sum / static_cast<double> (std::max<size_t> (1, signal.size())));
    }

    void scaleTo (std::vector<float>& signal, double fromDb, double toDb)
    {
        const auto gain = static_cast<float> (std::pow (10.0, (toDb - fromDb) / 20.0));
        for (auto& x : signal)
            x *= gain;
    }

    // Pink noise (Kellet's three-pole filter on white noise) at the given RMS.
    std::vector<float> pinkNoise (size_t length, double levelDb, unsigned seed)
    {
        const auto white = testing_support::whiteNoise (static_cast<int> (length), 1.0f, seed);
        std::vector<float> pink (length);
        double b0 = 0.0, b1 = 0.0, b2 = 0.0;
        for (size_t i = 0; i < length; ++i)
        {
            const double w = white[i];
            b0 = 0.99765 * b0 + w * 0.0990460;
            b1 = 0.96300 * b1 + w * 0.2965164;
            b2 = 0.57000 * b2 + w * 1.0526913;
            pink[i] = static_cast<float> (b0 + b1 + b2 + w * 0.1848);
        }
        scaleTo (pink, rmsDb (pink), levelDb);
        return pink;
    }

    Channels addNoise (const std::vector<float>& voice, int numChannels, double noiseDb, unsigned seed)
    {
        Channels out;
        for (int c = 0; c < numChannels; ++c)
        {
            const auto noise = pinkNoise (voice.size(), noiseDb, seed + static_cast<unsigned> (c));
            std::vector<float> channel (voice.size());
            for (size_t i = 0; i < voice.size(); ++i)
                channel[i] = voice[i] + noise[i];
            out.push_back (std::move (channel));
        }
        return out;
    }

    const char* layoutName (int numChannels) { return numChannels == 1 ? "mono" : "stereo"; }

    // The table: read with and without pauses, mono and stereo (a centred
    // voice over its own uncorrelated floor per channel), voiced at -20, -30
    // and -40 dB RMS; the read under room noise with a learned profile; pink noise loud enough
    // to count as program.
    std::vector<Material> buildMaterials (double rate)
    {
        const auto length = static_cast<size_t> (renderSeconds * rate);
        std::vector<Material> materials;
        unsigned seed = 100;

        for (const bool pauses : { true, false })
        {
            const auto voice = testing_support::packagedRead (pauses, length);
            for (const int numChannels : { 1, 2 })
                for (const double levelDb : { -20.0, -30.0, -40.0 })
                {
                    auto scaled = voice;
                    scaleTo (scaled, 0.0, levelDb);
                    materials.push_back ({ std::string (pauses ? "pauses " : "back-to-back ") + layoutName (numChannels) + " "
                                               + std::to_string (static_cast<int> (levelDb)),
                                           addNoise (scaled, numChannels, levelDb - cleanFloorBelowVoiceDb, seed += 2), {} });
                }
        }

        for (const int numChannels : { 1, 2 })
        {
            auto voice = testing_support::packagedRead (true, length);
            scaleTo (voice, 0.0, -30.0);
            const double noiseDb = -30.0 - roomNoiseBelowVoiceDb;
            Material noisy { std::string ("room noise ") + layoutName (numChannels) + " -30",
                             addNoise (voice, numChannels, noiseDb, seed += 2), {} };
            noisy.noiseOnly = addNoise (std::vector<float> (static_cast<size_t> (learnSeconds * rate), 0.0f), numChannels, noiseDb, seed += 2);
            materials.push_back (std::move (noisy));
        }

        for (const int numChannels : { 1, 2 })
            materials.push_back ({ std::string ("pink noise ") + layoutName (numChannels) + " -20",
                                   addNoise (std::vector<float> (length, 0.0f), numChannels, -20.0, seed += 2), {} });
        return materials;
    }

    const std::vector<Material>& materialsAt (double rate)
    {
        return testing_support::builtOncePerRate (rate, buildMaterials);
    }

    struct Delivery
    {
        double integratedLufs = -100.0;
        double rmsDb = -100.0;
        double truePeakDb = -100.0;
        double samplePeakDb = -100.0;
        double spanLufs = -100.0;      // libebur128's ungated loudness of the measured span
        double publishedLufs = -100.0; // the processor's own output loudness over the same span
        double largestLimiterGrDb = 0.0; // the published limiter reduction over the span
        double meanLimiterGrDb = 0.0;
    };

    // The published output loudness is a one-pole running power (400 ms). Over
    // a span, the mean of the signal's power is the mean of the running power
    // plus the time constant times its rise over the span; blockSeconds apart,
    // the readings give that mean.
    double publishedSpanLufs (const std::vector<float>& readingsDb, double blockSeconds)
    {
        if (readingsDb.size() < 2)
            return -100.0;
        constexpr double meterSeconds = 0.4;
        const auto power = [] (float db) { return std::pow (10.0, (db + 0.691) / 10.0); };
        double sum = 0.0;
        for (const float db : readingsDb)
            sum += power (db);
        const double span = blockSeconds * static_cast<double> (readingsDb.size() - 1);
        const double mean = sum / static_cast<double> (readingsDb.size())
                            + meterSeconds * (power (readingsDb.back()) - power (readingsDb.front())) / span;
        return mean > 0.0 ? 10.0 * std::log10 (mean) - 0.691 : -100.0;
    }

    // libebur128's momentary loudness of each whole 400 ms stretch of the span,
    // as a mean power: the span's loudness without gating.
    struct SpanLoudness
    {
        explicit SpanLoudness (unsigned numChannels, double rate)
            : state (ebur128_init (numChannels, static_cast<unsigned long> (rate), EBUR128_MODE_M),
                     [] (ebur128_state* s) { ebur128_destroy (&s); }),
              channels (numChannels),
              stretchFrames (static_cast<size_t> (0.4 * rate))
        {
        }

        void add (const float* interleaved, size_t numFrames)
        {
            for (size_t at = 0; at + stretchFrames <= numFrames; at += stretchFrames)
            {
                ebur128_add_frames_float (state.get(), interleaved + at * channels, stretchFrames);
                double lufs = 0.0;
                ebur128_loudness_momentary (state.get(), &lufs);
                sum += std::pow (10.0, lufs / 10.0);
                frames += stretchFrames;
                ++count;
            }
        }

        double lufs() const { return count > 0 ? 10.0 * std::log10 (sum / count) : -100.0; }

        std::unique_ptr<ebur128_state, void (*) (ebur128_state*)> state;
        unsigned channels;
        size_t stretchFrames;
        size_t frames = 0;
        double sum = 0.0;
        int count = 0;
    };

    // The output from settleSeconds on; the published readings of the blocks
    // that end inside the span of whole 400 ms stretches.
    Delivery measure (const Channels& output, double rate, const std::vector<float>& publishedDb, double blockSeconds)
    {
        const auto numChannels = static_cast<unsigned> (output.size());
        const auto from = static_cast<size_t> (settleSeconds * rate);
        std::unique_ptr<ebur128_state, void (*) (ebur128_state*)> state (
            ebur128_init (numChannels, static_cast<unsigned long> (rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK),
            [] (ebur128_state* s) { ebur128_destroy (&s); });

        const size_t numFrames = output.front().size() - from;
        std::vector<float> interleaved (numFrames * numChannels);
        double sumOfSquares = 0.0;
        float largest = 0.0f;
        for (size_t i = 0; i < numFrames; ++i)
            for (unsigned c = 0; c < numChannels; ++c)
            {
                const float sample = output[c][from + i];
                interleaved[i * numChannels + c] = sample;
                sumOfSquares += static_cast<double> (sample) * sample;
                largest = std::max (largest, std::abs (sample));
            }
        ebur128_add_frames_float (state.get(), interleaved.data(), numFrames);
        SpanLoudness span (numChannels, rate);
        span.add (interleaved.data(), numFrames);

        Delivery delivery;
        ebur128_loudness_global (state.get(), &delivery.integratedLufs);
        delivery.spanLufs = span.lufs();
        delivery.truePeakDb = 20.0 * std::log10 (testing_support::largestTruePeak (state.get(), numChannels));
        delivery.samplePeakDb = 20.0 * std::log10 (largest);
        delivery.rmsDb = 10.0 * std::log10 (sumOfSquares / static_cast<double> (numFrames * numChannels));

        const auto spanBlocks = static_cast<size_t> (static_cast<double> (span.frames) / rate / blockSeconds);
        const std::vector<float> spanReadings (publishedDb.begin(), publishedDb.begin() + static_cast<std::ptrdiff_t> (std::min (spanBlocks, publishedDb.size())));
        delivery.publishedLufs = publishedSpanLufs (spanReadings, blockSeconds);
        return delivery;
    }

    // One material in one mode, the mode set as its button sets it; noisy
    // material first teaches the denoiser its noise and switches it on.
    Delivery deliver (const Mode& mode, const Material& material, double rate)
    {
        const int numChannels = static_cast<int> (material.audio.size());
        ProcessorHarness harness (numChannels, rate, blockSize);
        harness.processor.selectLevelMode (mode.index);
        harness.prepare (rate, blockSize);

        if (! material.noiseOnly.empty())
        {
            harness.processor.startNoiseLearning();
            harness.run (material.noiseOnly, blockSize);
            harness.processor.stopNoiseLearning();
            harness.run (Channels (material.noiseOnly.size(), std::vector<float> (blockSize, 0.0f)), blockSize);
            EXPECT_EQ (harness.processor.noiseLearnState.load(), static_cast<int> (NoiseLearnState::Learned));
            // The learn's own parameter changes arrive on a later message.
            testing_support::pumpMessagesUntil ([&] { return harness.processor.valueTreeState.getRawParameterValue ("denoiseOn")->load() == 1.0f; });
            harness.setParameter ("denoiseOn", 1.0f);
        }

        std::vector<float> publishedDb, limiterGrDb;
        const auto firstMeasuredBlock = static_cast<int> (settleSeconds * rate) / blockSize; // the first to end inside the span
        const auto output = harness.run (material.audio, blockSize, [&] (int block)
        {
            if (block >= firstMeasuredBlock)
            {
                publishedDb.push_back (harness.processor.meterReadings.outputLoudnessDb.load());
                limiterGrDb.push_back (harness.processor.meterReadings.limiterGrDb.load());
            }
        });
        auto delivery = measure (output, rate, publishedDb, blockSize / rate);
        for (const float gr : limiterGrDb)
        {
            delivery.largestLimiterGrDb = std::max (delivery.largestLimiterGrDb, static_cast<double> (gr));
            delivery.meanLimiterGrDb += gr / static_cast<double> (limiterGrDb.size());
        }
        return delivery;
    }

    std::string describe (const Delivery& d)
    {
        char text[260];
        std::snprintf (text, sizeof (text), "I %.2f LUFS, span %.2f, published %.2f, RMS %.2f dB, TP %.2f dBTP, SP %.2f dB, limiter GR %.2f dB largest, %.2f dB mean",
                       d.integratedLufs, d.spanLufs, d.publishedLufs, d.rmsDb, d.truePeakDb, d.samplePeakDb, d.largestLimiterGrDb, d.meanLimiterGrDb);
        return text;
    }

    struct ModeAtRate
    {
        int modeIndex;
        double rate;
    };

    class DeliveryAccuracy : public testing::TestWithParam<ModeAtRate> {};
}

TEST_P (DeliveryAccuracy, EveryMaterialLandsOnTheTargetUnderTheCeiling)
{
    const auto& mode = modes[GetParam().modeIndex];
    const double rate = GetParam().rate;
    const auto& materials = materialsAt (rate);
    ASSERT_GT (rmsDb (materials.front().audio.front()), -25.0) << "the packaged speech of alsa-utils is missing";

    const double ceilingLinear = std::pow (10.0, mode.ceilingDb / 20.0);
    std::map<std::string, double> loudnessOf;
    for (const auto& material : materials)
    {
        const auto d = deliver (mode, material, rate);
        loudnessOf[material.name] = mode.index == 0 ? d.rmsDb : d.integratedLufs;
        SCOPED_TRACE (material.name + ": " + describe (d));
        RecordProperty (material.name, describe (d));

        if (mode.index == 0)
        {
            EXPECT_GE (d.rmsDb, -23.0);
            EXPECT_LE (d.rmsDb, -18.0);
            EXPECT_LE (d.samplePeakDb, -3.0);
        }
        else
        {
            EXPECT_NEAR (d.integratedLufs, mode.targetDb, material.noiseOnly.empty() ? 1.0 : 1.5);
            EXPECT_NEAR (d.publishedLufs, d.spanLufs, 0.3) << "the published loudness reads what a BS.1770 meter reads";
        }
        EXPECT_LE (d.truePeakDb, mode.ceilingDb + 0.1);
        EXPECT_LE (std::pow (10.0, d.samplePeakDb / 20.0), ceilingLinear + 1.0e-7);
    }

    // A centred stereo voice delivers what the same voice in mono delivers (the
    // mono track, 3 dB hotter per channel, may lose a little more to the
    // limiter); pink noise in stereo is two unrelated channels, not one voice.
    for (const auto& [name, level] : loudnessOf)
    {
        const auto at = name.find (" mono ");
        if (at == std::string::npos)
            continue;
        const auto stereoName = name.substr (0, at) + " stereo " + name.substr (at + 6);
        if (name.rfind ("pink", 0) != 0 && loudnessOf.count (stereoName) > 0)
        {
            EXPECT_NEAR (loudnessOf[stereoName], level, 0.5) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (ModesAndRates, DeliveryAccuracy,
                          testing::Values (ModeAtRate { 0, 48000.0 }, ModeAtRate { 1, 48000.0 }, ModeAtRate { 2, 48000.0 }, ModeAtRate { 3, 48000.0 },
                                           ModeAtRate { 0, 44100.0 }, ModeAtRate { 1, 44100.0 }, ModeAtRate { 2, 44100.0 }, ModeAtRate { 3, 44100.0 }),
                          [] (const testing::TestParamInfo<ModeAtRate>& param)
                          {
                              return std::string (modes[param.param.modeIndex].name) + "_" + std::to_string (static_cast<int> (param.param.rate));
                          });
