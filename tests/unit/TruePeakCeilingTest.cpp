/*
 * Renders difficult material through the processor and compares three true-peak readings of the
 * result with the ceiling. The material is built per rate as mono audio, laid out to one or two
 * channels with a silent tail, and run through a freshly prepared harness for each ceiling. The
 * output then goes to libebur128 and to a 16x meter, while the processor's own published value is
 * collected during the render. A separate test first checks the 16x meter against sines of known
 * peak, since the limits below rest on it.
 */
#include "tests/support/LargestTruePeak.h"
#include "tests/support/OversampledPeakMeter.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TestHelpers.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

using testing_support::OversampledPeakMeter;
using testing_support::ProcessorHarness;

// The output's true peak as delivery meters read it, on material that is
// hard on a true-peak limiter: every level mode, rate and layout, ceilings
// across the range. libebur128's 4x reading must stay at or under the
// ceiling, a 16x reading within 0.1 dB of it, and the published true peak
// must read what libebur128 reads.
namespace
{
    constexpr int blockSize = 512;
    constexpr double pi = 3.14159265358979323846;
    constexpr double materialSeconds = 2.5;
    constexpr double tailSeconds = 0.4; // silence after the material, so the render ends in silence
    constexpr int stereoOffset = 5;     // the right channel lags the left by this many samples
    constexpr float stereoGain = 0.85f;

    using Channels = std::vector<std::vector<float>>;

    struct Material
    {
        // Goes into the trace and the printed row, so a failure can be traced to its signal.
        std::string name;
        std::vector<float> audio; // mono; the right channel is derived from it
    };

    // Takes 10 * log10 of the mean square, which equals 20 * log10 of the RMS. Silence and an
    // empty vector both give -300 dB, because the sum is floored at 1e-30 and the divisor is at
    // least 1.
    double rmsDb (const std::vector<float>& x)
    {
        double sum = 0.0;
        for (const float s : x)
            sum += static_cast<double> (s) * s;
        return 10.0 * std::log10 (std::max (1.0e-30, sum / static_cast<double> (std::max<size_t> (1, x.size()))));
    }

    // Sets the RMS and leaves the peaks free, so samples may go beyond full scale. Silent input
    // gets a huge gain, 1e14 for a target of -20 dB, but stays silent because zero times that is
    // still zero.
    std::vector<float> scaledToRms (std::vector<float> x, double levelDb)
    {
        const auto gain = static_cast<float> (std::pow (10.0, (levelDb - rmsDb (x)) / 20.0));
        for (auto& s : x)
            s *= gain;
        return x;
    }

    // The packaged phrases back to back (recorded at 48 kHz, played at the rate).
    std::vector<float> speech (size_t length)
    {
        // The phrases are cut off or padded with silence to the requested length. Their samples
        // are not resampled, so at 96 kHz they play twice as fast and twice as high.
        std::vector<float> out;
        for (const char* file : { "Front_Center.wav", "Front_Left.wav", "Rear_Right.wav", "Side_Left.wav" })
        {
            const auto phrase = testing_support::loadPackagedSpeech (file);
            out.insert (out.end(), phrase.begin(), phrase.end());
        }
        out.resize (length, 0.0f);
        return out;
    }

    // First-order high-pass at cornerHz.
    std::vector<float> highPass (const std::vector<float>& x, double cornerHz, double rate)
    {
        // The factor 0.5 * (1 + a) gives a gain of 1 at half the sample rate, while the difference
        // of neighbouring inputs removes a constant. A 5 kHz corner at 48 kHz makes a about 0.52.
        // The state is kept in double, so the rounding to float is not fed back.
        const double a = std::exp (-2.0 * pi * cornerHz / rate);
        std::vector<float> y (x.size());
        double previousIn = 0.0, previousOut = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            previousOut = 0.5 * (1.0 + a) * (x[i] - previousIn) + a * previousOut;
            previousIn = x[i];
            y[i] = static_cast<float> (previousOut);
        }
        return y;
    }

    // A first-order high shelf: boostDb above about cornerHz, as a close
    // condenser microphone brightens a voice.
    std::vector<float> brightened (const std::vector<float>& x, double cornerHz, double boostDb, double rate)
    {
        const auto highs = highPass (x, cornerHz, rate);
        // The original is already in the sum, so the highs are added with the boost less one: +6
        // dB is a factor of 1.995, hence 0.995 times the highs on top. Low frequencies pass almost
        // unchanged.
        const auto extra = static_cast<float> (std::pow (10.0, boostDb / 20.0) - 1.0);
        std::vector<float> y (x);
        for (size_t i = 0; i < y.size(); ++i)
            y[i] += extra * highs[i];
        return y;
    }

    // Bursts of onSeconds every periodSeconds, each under a raised-cosine envelope of fadeSeconds.
    std::vector<float> bursts (const std::vector<float>& x, double onSeconds, double periodSeconds, double fadeSeconds, double rate)
    {
        std::vector<float> y (x.size());
        for (size_t i = 0; i < x.size(); ++i)
        {
            // With 0.12 s on, a 0.35 s period and 0.02 s fades, the envelope rises until 0.02 s,
            // stays at 1 until 0.10 s, falls to 0 at 0.12 s and is silent until 0.35 s. At 0.11 s
            // it is 0.5. The on time must be at least twice the fade, or the two fades overlap and
            // the envelope jumps.
            const double t = std::fmod (static_cast<double> (i) / rate, periodSeconds);
            double envelope = t < onSeconds ? 1.0 : 0.0;
            if (t < fadeSeconds)
                envelope = 0.5 - 0.5 * std::cos (pi * t / fadeSeconds);
            else if (t < onSeconds && t > onSeconds - fadeSeconds)
                envelope = 0.5 - 0.5 * std::cos (pi * (onSeconds - t) / fadeSeconds);
            y[i] = static_cast<float> (envelope * x[i]);
        }
        return y;
    }

    std::vector<Material> buildMaterials (double rate)
    {
        const auto length = static_cast<size_t> (materialSeconds * rate);
        const auto voice = speech (length);
        std::vector<Material> materials;

        for (const double levelDb : { -30.0, -20.0, -10.0 })
            materials.push_back ({ "speech " + std::to_string (static_cast<int> (levelDb)) + " dB", scaledToRms (voice, levelDb) });

        // Both versions are brought back to -18 dB RMS, so they differ in spectral balance and not
        // in overall level.
        for (const double boostDb : { 6.0, 12.0 })
            materials.push_back ({ "speech brightened +" + std::to_string (static_cast<int> (boostDb)) + " dB",
                                   scaledToRms (brightened (voice, 5000.0, boostDb, rate), -18.0) });

        // Two passes of the first-order filter double its slope, leaving noise mostly above 4.5
        // kHz. The fixed seed gives the same samples in each run, so a failure can be repeated.
        const auto hiss = highPass (highPass (testing_support::whiteNoise (static_cast<int> (length), 1.0f, 7), 4500.0, rate), 4500.0, rate);
        materials.push_back ({ "sibilant bursts", bursts (scaledToRms (hiss, -8.0), 0.12, 0.35, 0.02, rate) });

        std::vector<float> square (length), saw (length), quarterRate (length);
        // The square and the sawtooth jump from one sample to the next without band-limiting, so
        // the reconstructed signal overshoots between samples. The quarter-rate sine has all its
        // samples at about 0.707 while its real peak is 1, which hides 3 dB from a meter that
        // looks at samples alone.
        for (size_t i = 0; i < length; ++i)
        {
            const double t = static_cast<double> (i) / rate;
            square[i] = std::fmod (t * 440.0, 1.0) < 0.5 ? 1.0f : -1.0f;
            saw[i] = static_cast<float> (2.0 * std::fmod (t * 220.0, 1.0) - 1.0);
            quarterRate[i] = static_cast<float> (std::sin (0.5 * pi * static_cast<double> (i) + 0.25 * pi));
        }
        materials.push_back ({ "full-scale square", square });
        materials.push_back ({ "full-scale sawtooth", saw });
        materials.push_back ({ "sine at a quarter of the rate, 45 degrees", quarterRate });

        auto noise = bursts (testing_support::whiteNoise (static_cast<int> (length), 1.0f, 3), 0.15, 0.6, 0.002, rate);
        const auto pink = bursts (scaledToRms (testing_support::pinkNoise (static_cast<int> (length), 5), -8.0), 0.15, 0.6, 0.002, rate);
        const auto half = static_cast<size_t> (0.3 * rate);
        for (size_t i = 0; i < length; ++i)
            noise[i] = i % (2 * half) < half ? noise[i] : pink[i]; // white and pink bursts in turn
        materials.push_back ({ "white and pink noise bursts", noise });

        // At 0 dB RMS the speech peaks lie well above full scale, and the clamp turns them into
        // flat tops with sharp corners.
        auto clipped = scaledToRms (voice, 0.0);
        for (auto& s : clipped)
            s = std::clamp (s, -1.0f, 1.0f);
        materials.push_back ({ "speech hard-clipped at 0 dBFS", clipped });

        // A single sample at 1.0 s, a 20 ms step at 1.5 s and 50 ms of noise at 2.0 s, with
        // silence in between. The noise ends at 2.05 s, so materialSeconds must stay above that,
        // or the writes run past the end of the vector.
        std::vector<float> transient (length, 0.0f);
        const auto onset = static_cast<size_t> (1.0 * rate);
        transient[onset] = 1.0f;
        const auto step = static_cast<size_t> (1.5 * rate);
        std::fill_n (transient.begin() + static_cast<std::ptrdiff_t> (step), static_cast<size_t> (0.02 * rate), 1.0f);
        const auto burst = testing_support::whiteNoise (static_cast<int> (0.05 * rate), 1.0f, 11);
        std::copy (burst.begin(), burst.end(), transient.begin() + static_cast<std::ptrdiff_t> (2.0 * rate));
        materials.push_back ({ "full-scale transients after silence", transient });
        return materials;
    }

    const std::vector<Material>& materialsAt (double rate)
    {
        // Eight parameter sets share each rate, and they all use the one set of materials instead
        // of building it anew.
        return testing_support::builtOncePerRate (rate, buildMaterials);
    }

    Channels layOut (const std::vector<float>& mono, int numChannels, double rate)
    {
        std::vector<float> left (mono);
        // The tail comes after the material so that delayed samples still leave the processor
        // before the render ends; without it the last peaks could be missing from the output.
        left.resize (mono.size() + static_cast<size_t> (tailSeconds * rate), 0.0f);
        Channels channels { left };
        if (numChannels > 1)
        {
            std::vector<float> right (left.size(), 0.0f);
            // The first five samples of the right channel stay zero, which also keeps the index
            // into the left from going below zero. The five left samples that find no place at the
            // end belong to the silent tail.
            for (size_t i = stereoOffset; i < right.size(); ++i)
                right[i] = stereoGain * left[i - stereoOffset];
            channels.push_back (right);
        }
        return channels;
    }

    double toDb (double linear) { return linear > 0.0 ? 20.0 * std::log10 (linear) : -100.0; }

    double libebur128TruePeakDb (const Channels& output, double rate)
    {
        // libebur128 takes frames interleaved as left 0, right 0, left 1, right 1. Its destroy
        // function wants the address of the pointer, which is why the deleter is a lambda that
        // passes the address of its own copy.
        const auto numChannels = static_cast<unsigned> (output.size());
        std::unique_ptr<ebur128_state, void (*) (ebur128_state*)> state (
            ebur128_init (numChannels, static_cast<unsigned long> (rate), EBUR128_MODE_TRUE_PEAK),
            [] (ebur128_state* s) { ebur128_destroy (&s); });
        const size_t numFrames = output.front().size();
        std::vector<float> interleaved (numFrames * numChannels);
        for (size_t i = 0; i < numFrames; ++i)
            for (unsigned c = 0; c < numChannels; ++c)
                interleaved[i * numChannels + c] = output[c][i];
        ebur128_add_frames_float (state.get(), interleaved.data(), numFrames);
        return toDb (testing_support::largestTruePeak (state.get(), numChannels));
    }

    struct Mode
    {
        const char* name;
        int index;
        float ownCeilingDb;
    };

    // The index must equal the position in this array: the cases store mode.index, and the tests
    // look the mode up again with modes[modeIndex].
    const Mode modes[] = { { "ACX", 0, -3.0f }, { "PODCAST", 1, -1.0f }, { "COMMERCIAL", 2, -1.0f }, { "PROMO", 3, -0.8f } };

    struct Reading
    {
        // The same floor that toDb gives for silence, so a silent render reads -100 in each field.
        double libebur128Db = -100.0;
        double oversampledDb = -100.0;
        double publishedDb = -100.0;
    };

    // The material through the processor in a mode set as its button sets
    // it, then the ceiling moved; the render runs on until the output is silent.
    Reading render (const Material& material, const Mode& mode, float ceilingDb, int numChannels, double rate)
    {
        // The ceiling is set after the mode, so that the value under test stands whatever the mode
        // brings with it. Preparation comes last and finds both in place.
        ProcessorHarness harness (numChannels, rate, blockSize);
        harness.processor.selectLevelMode (mode.index);
        harness.setParameter ("ceiling", ceilingDb);
        harness.prepare (rate, blockSize);

        // The published value falls back once a peak has passed, by about 2.4 dB over the 0.4 s
        // tail at 6 dB per second. The largest value seen during the render is therefore kept, not
        // the one at its end.
        Reading reading;
        const auto output = harness.run (layOut (material.audio, numChannels, rate), blockSize, [&] (int)
        {
            reading.publishedDb = std::max (reading.publishedDb, static_cast<double> (harness.processor.meterReadings.truePeakDb.load()));
        });

        reading.libebur128Db = libebur128TruePeakDb (output, rate);
        const OversampledPeakMeter sixteenTimes;
        // Each channel is measured on its own, and the louder one counts.
        double oversampled = 0.0;
        for (const auto& channel : output)
            oversampled = std::max (oversampled, sixteenTimes.peak (channel));
        reading.oversampledDb = toDb (oversampled);
        return reading;
    }

    struct Case
    {
        double rate;
        int numChannels;
        int modeIndex;
    };

    class TruePeakCeiling : public testing::TestWithParam<Case> {};
}

TEST (OversampledPeakMeter, ReadsTheReconstructedPeakBetweenSamples)
{
    // A sine at a quarter of the rate with a 45-degree phase has every sample
    // at 0.707 of its peak; the peak lies halfway between samples.
    struct Row { double frequencyRatio; double phase; double expectedPeak; };
    // The rows cover samples that miss the peak, samples that hit it, and a frequency close to
    // half the rate, where reconstruction is hardest.
    const Row rows[] = { { 0.25, 0.25 * pi, 1.0 }, { 0.25, 0.0, 1.0 }, { 0.1, 0.3, 1.0 }, { 0.45, 0.1, 1.0 } };
    const OversampledPeakMeter meter;
    for (const auto& row : rows)
    {
        // The envelope is given in 48 kHz time: 4000 samples on with fades of 1000, which leaves
        // 2000 samples in the middle at the full amplitude of 0.5, or -6.02 dB. Its period of one
        // second is longer than the signal, so there is a single burst.
        std::vector<float> x (4000);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<float> (0.5 * std::sin (2.0 * pi * row.frequencyRatio * static_cast<double> (i) + row.phase));
        // Only the middle counts: the ends are cut off, not band-limited.
        const std::vector<float> ramped = bursts (x, 4000.0 / 48000.0, 1.0, 1000.0 / 48000.0, 48000.0);
        EXPECT_NEAR (toDb (meter.peak (ramped)), toDb (0.5 * row.expectedPeak), 0.01) << row.frequencyRatio << " " << row.phase;
    }
}

TEST_P (TruePeakCeiling, EveryMaterialStaysUnderTheCeilingAsMetersReadIt)
{
    const auto& param = GetParam();
    const auto& mode = modes[param.modeIndex];
    const auto& materials = materialsAt (param.rate);
    // Without the recordings the speech would be pure padding at -300 dB, and its materials would
    // stay under any ceiling without testing anything.
    ASSERT_GT (rmsDb (speech (static_cast<size_t> (param.rate))), -60.0) << "the packaged speech of alsa-utils is missing";

    for (const float ceilingDb : { -6.0f, -2.0f, mode.ownCeilingDb, -0.1f })
        for (const auto& material : materials)
        {
            const auto r = render (material, mode, ceilingDb, param.numChannels, param.rate);
            char row[300];
            // The readings are printed relative to the ceiling: -3.2 dB under a ceiling of -3.0
            // shows as -0.200, and a positive number means over it.
            std::snprintf (row, sizeof (row), "%s at %.1f dBTP: libebur128 %+.3f, 16x %+.3f, published %+.3f (over the ceiling)",
                           material.name.c_str(), ceilingDb, r.libebur128Db - ceilingDb, r.oversampledDb - ceilingDb, r.publishedDb - ceilingDb);
            SCOPED_TRACE (row);
            std::printf ("TPROW %d %d %s %s\n", static_cast<int> (param.rate), param.numChannels, mode.name, row);

            // No tolerance here, while the 16x reading gets 0.1 dB because its finer grid can find
            // peaks that lie between the points of the 4x one.
            EXPECT_LE (r.libebur128Db, ceilingDb);
            EXPECT_LE (r.oversampledDb, ceilingDb + 0.1);
            EXPECT_NEAR (r.publishedDb, r.libebur128Db, 0.1) << "the published true peak reads what libebur128 reads";
        }
}

std::vector<Case> everyCase()
{
    // Three rates, two layouts and four modes make 24 cases, and each of them runs all materials
    // at four ceilings.
    std::vector<Case> cases;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int numChannels : { 1, 2 })
            for (const auto& mode : modes)
                cases.push_back ({ rate, numChannels, mode.index });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (RatesLayoutsModes, TruePeakCeiling, testing::ValuesIn (everyCase()),
                          [] (const testing::TestParamInfo<Case>& caseInfo)
                          {
                              // Gives names such as ACX_48000_mono. GoogleTest wants them unique
                              // and made of letters, digits and underscores, hence the cast that
                              // drops the decimals of the rate.
                              return std::string (modes[caseInfo.param.modeIndex].name) + "_" + std::to_string (static_cast<int> (caseInfo.param.rate))
                                     + (caseInfo.param.numChannels == 1 ? "_mono" : "_stereo");
                          });
