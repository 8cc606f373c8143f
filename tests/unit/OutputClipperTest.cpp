/*
 * Checks the clipped samples and the reading returned for each block against worked values,
 * libebur128 and a reference implementation. Samples are changed in place within the call, while
 * the true peak is read from a window over recent samples, so a peak at the end of one block is
 * reported with the next. The detector keeps that history between calls until a reset, and it runs
 * with the clipper switched off too, which lets a test measure untouched material.
 */
#include "engine/dsp/OutputClipper.h"
#include "tests/support/ReferenceOutputClipper.h"
#include "tests/support/SameOutput.h"
#include "tests/support/TestHelpers.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
    OutputClipper clipperAt (float ceilingDb, bool enabled = true)
    {
        OutputClipper clipper;
        clipper.setEnabled (enabled);
        clipper.setCeilingDb (ceilingDb);
        clipper.prepare (48000.0);
        return clipper;
    }

    // Sends a single sample through as a block of one; it comes back bent or clipped in the same
    // call, without delay.
    OutputClipper::BlockResult clipOne (OutputClipper& clipper, float& sample)
    {
        juce::AudioBuffer<float> block (1, 1);
        block.setSample (0, 0, sample);
        const auto result = clipper.process (block);
        sample = block.getSample (0, 0);
        return result;
    }
}

TEST (OutputClipper, KneeSitsAFractionOfADecibelUnderTheCeiling)
{
    // -1 dB is 0.89125; the knee at 0.875992 lies 0.15 dB below it, and between the two a sample
    // is bent but not counted as clipping.
    const float ceiling = std::pow (10.0f, -0.05f);
    struct Case { float in; float out; float tolerance; float clipDb; const char* why; };
    const Case cases[] = {
        { 0.5f, 0.5f, 0.0f, 0.0f, "far under the knee" },
        { 0.87598f, 0.87598f, 0.0f, 0.0f, "just under the knee at 0.875992" },
        { 0.8762f, 0.8762f, 1.0e-4f, 0.0f, "just over the knee: bent by less than 0.0001" },
        { 0.95f, ceiling, 1.0e-5f, 20.0f * std::log10 (0.95f / ceiling), "over the ceiling: clipped and counted" },
        { -0.95f, -ceiling, 1.0e-5f, 20.0f * std::log10 (0.95f / ceiling), "negative samples alike" },
        { 40.0f, ceiling, 1.0e-6f, 20.0f * std::log10 (40.0f / ceiling), "far over: held at the ceiling" },
    };

    for (const auto& c : cases)
    {
        auto clipper = clipperAt (-1.0f);
        float sample = c.in;
        const auto result = clipOne (clipper, sample);
        SCOPED_TRACE (c.why);
        EXPECT_NEAR (sample, c.out, c.tolerance);
        EXPECT_LE (std::abs (sample), ceiling);
        // The reading is how far the input stood over the ceiling: 40 against 0.89125 gives 33.0
        // dB.
        EXPECT_NEAR (result.clipAmountDb, c.clipDb, 1.0e-4f);
    }
    // Pins the table's formula to a number: 0.95 / 0.89125 = 1.0659, which is 0.554 dB.
    EXPECT_NEAR (20.0f * std::log10 (0.95f / ceiling), 0.554f, 0.001f);
}

TEST (OutputClipper, NoSampleEverPassesTheCeiling)
{
    const auto loud = testing_support::whiteNoise (20000, 3.0f, 21);
    for (const float ceilingDb : { -6.0f, -1.0f, -0.1f })
    {
        auto clipper = clipperAt (ceilingDb);
        auto buffer = testing_support::toBuffer (loud, 2);
        clipper.process (buffer);
        // No tolerance here: rounding in the curve must not lift a sample above the ceiling, about
        // 0.501 at -6 dB.
        EXPECT_LE (buffer.getMagnitude (0, buffer.getNumSamples()), std::pow (10.0f, 0.05f * ceilingDb)) << ceilingDb;
    }
}

TEST (OutputClipper, SwitchedOffItPassesEverythingButStillMeasuresTheTruePeak)
{
    auto clipper = clipperAt (-1.0f, false);
    // Flat tops of three samples overshoot between them.
    const std::vector<float> square = { 1, 1, 1, -1, -1, -1, 1, 1, 1, -1, -1, -1, 0, 0, 0, 0, 0, 0 };
    // The zeros at the end push the last edge through the detector, which reads six samples back,
    // within this one block.
    auto buffer = testing_support::toBuffer (square, 2);
    const auto result = clipper.process (buffer);

    for (size_t i = 0; i < square.size(); ++i)
        ASSERT_EQ (buffer.getSample (0, static_cast<int> (i)), square[i]);
    EXPECT_EQ (result.clipAmountDb, 0.0f);
    // No sample is larger than 1, so a reading over 1.2 can come only from the reconstruction
    // between them.
    EXPECT_GT (result.truePeak, 1.2f);
}

// The true peak the chain publishes reads what a delivery meter reads
// (libebur128's true peak of the same samples), on material whose short-
// interpolator reading differs from the band-limited peak, at every kind of rate.
TEST (OutputClipper, TruePeakReadsWhatADeliveryMeterReads)
{
    constexpr double pi = 3.14159265358979323846;
    const int length = 9600;
    std::vector<std::pair<const char*, std::vector<float>>> materials;
    materials.emplace_back ("white noise", testing_support::whiteNoise (length, 0.5f, 3));
    std::vector<float> flatTops (static_cast<size_t> (length)), quarterRate (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
    {
        flatTops[static_cast<size_t> (i)] = (i / 3) % 2 == 0 ? 0.5f : -0.5f;
        // Samples fall 45 degrees to either side of the crest, at 0.354, while the wave between
        // them reaches 0.5: 3 dB more than the largest sample.
        quarterRate[static_cast<size_t> (i)] = static_cast<float> (0.5 * std::sin (0.5 * pi * i + 0.25 * pi));
    }
    materials.emplace_back ("flat tops of three samples", flatTops);
    materials.emplace_back ("a quarter of the rate at 45 degrees", quarterRate);

    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (auto [name, material] : materials)
        {
            // The loop variable is a copy made for this pass, so the padding does not add up from
            // rate to rate.
            material.resize (material.size() + 64, 0.0f); // the detectors' last points come out
            OutputClipper clipper;
            // Switched off, so that both meters see the same unchanged samples.
            clipper.setEnabled (false);
            clipper.prepare (rate);
            auto buffer = testing_support::toBuffer (material, 1);
            const float ours = clipper.process (buffer).truePeak;

            auto* meter = ebur128_init (1, static_cast<unsigned long> (rate), EBUR128_MODE_TRUE_PEAK);
            ebur128_add_frames_float (meter, material.data(), material.size());
            double theirs = 0.0;
            ebur128_true_peak (meter, 0, &theirs);
            ebur128_destroy (&meter);
            EXPECT_NEAR (20.0 * std::log10 (ours), 20.0 * std::log10 (theirs), 0.01) << name << " at " << rate << " Hz";
        }
}

TEST (OutputClipper, TruePeakOfABlocksLastSamplesIsMeasuredWithTheNextUntilReset)
{
    auto clipper = clipperAt (-1.0f);
    auto loud = testing_support::toBuffer ({ 0.0f, 0.5f }, 1);
    EXPECT_LT (clipper.process (loud).truePeak, 0.5f) << "the detector sees six samples back";

    // Eight samples are more than the detector's six, so the 0.5 that ended the last block is
    // measured here.
    auto silence = testing_support::toBuffer (std::vector<float> (8, 0.0f), 1);
    EXPECT_FLOAT_EQ (clipper.process (silence).truePeak, 0.5f);

    // Leaves the same 0.5 pending again; 0.5 is under the knee, so the first call returned the
    // buffer unchanged.
    clipper.process (loud);
    clipper.reset();
    EXPECT_EQ (clipper.process (silence).truePeak, 0.0f);
}

// The clipper's faster form against its earlier one, its setting moving every
// quarter of the material: the chain's usual ceiling, a low one that bends
// most phrases, off, and a ceiling so low that it silences.
TEST (OutputClipper, GivesWhatItsEarlierFormGives)
{
    using namespace testing_support;
    struct Setting { bool on; float ceilingDb; };
    const Setting quarters[] = { { true, -1.0f }, { true, -12.0f }, { false, -1.0f }, { true, -120.0f } };

    forEachSameOutputCase ({ 1, 2 }, [&] (const SameOutputCase& c)
    {
        OutputClipper clipper;
        clipper.prepare (c.sampleRate);
        ReferenceOutputClipper reference;
        reference.prepare (c.sampleRate);
        double largestReadingDifferenceDb = 0.0;
        // Filled in the first run and used up in block order by the second, so both runs need the
        // same block size.
        std::vector<OutputClipper::BlockResult> readings;

        const auto output = runInBlocks (c.input, c.blockSize, [&] (juce::AudioBuffer<float>& block, int start)
        {
            // Looked up by the block's first sample: a block that crosses into the next quarter
            // keeps the setting it began with.
            const auto& s = quarters[c.quarterOf (start)];
            clipper.setEnabled (s.on);
            clipper.setCeilingDb (s.ceilingDb);
            readings.push_back (clipper.process (block));
        });
        size_t block = 0;
        const auto expected = runInBlocks (c.input, c.blockSize, [&] (juce::AudioBuffer<float>& b, int start)
        {
            const auto& s = quarters[c.quarterOf (start)];
            reference.setEnabled (s.on);
            reference.setCeilingDb (s.ceilingDb);
            const auto r = reference.process (b);
            const auto& ours = readings[block++];
            largestReadingDifferenceDb = std::max ({ largestReadingDifferenceDb,
                                                     std::abs (static_cast<double> (ours.clipAmountDb - r.clipAmountDb)),
                                                     std::abs (powerDb (ours.truePeak * ours.truePeak) - powerDb (r.truePeak * r.truePeak)) });
        });
        EXPECT_LE (largestDifference (output, expected), sameOutputTolerance) << c.describe();
        EXPECT_LE (largestReadingDifferenceDb, sameReadingToleranceDb) << c.describe();
    });
}
