/*
 * Unit tests that pin down the de-esser's delay, depth of cut, filter widths and listen mode,
 * largely with a steady 6 kHz sine playing the sibilant. A typical test builds a processor from a
 * Setting, runs a buffer through it in place, then reads getGainReductionDb, measures one
 * frequency near the end of the buffer or compares samples exactly. The last two tests instead
 * feed the same blocks and settings to DeEsser and ReferenceDeEsser and allow a small difference
 * between them. Processors are made afresh for each case because their state carries on from one
 * process call to the next.
 */
#include "engine/dsp/DeEsser.h"
#include "tests/support/ReferenceDeEsser.h"
#include "tests/support/SameOutput.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Rate at which the test tones are generated and at which amplitudeAt interprets a buffer,
    // whatever rate a de-esser was prepared with.
    constexpr double rate = 48000.0;

    // The tests fill this by position, so the field order matters: { 1.0f } sets the amount alone
    // and leaves 6000 Hz, width 0.65, switched on and not listening.
    struct Setting
    {
        float amount = 0.45f;
        float frequency = 6000.0f;
        float width = 0.65f;
        bool enabled = true;
        bool listen = false;
    };

    // The setters run before prepare, so tests built on this helper also need prepare to keep the
    // values already set. expectSameAsFirstForm covers the other order, with prepare first and the
    // setters before every block.
    DeEsser preparedDeEsser (const Setting& setting, int numChannels = 2, double sampleRate = rate)
    {
        DeEsser deEsser;
        deEsser.setEnabled (setting.enabled);
        deEsser.setListen (setting.listen);
        deEsser.setFrequency (setting.frequency);
        deEsser.setAmount (setting.amount);
        deEsser.setWidth (setting.width);
        deEsser.prepare (sampleRate, numChannels);
        return deEsser;
    }

    // Takes the first vector by value and adds into that copy. The second must be at least as
    // long, since the loop runs over the first one's length.
    std::vector<float> sum (std::vector<float> a, const std::vector<float>& b)
    {
        for (size_t i = 0; i < a.size(); ++i)
            a[i] += b[i];
        return a;
    }

    // Amplitude of one frequency over the last numSamples of a channel.
    double amplitudeAt (const juce::AudioBuffer<float>& buffer, int channel, double frequencyHz, int numSamples)
    {
        // Measuring at the end skips the lookahead and the time the cut needs to settle.
        // numSamples must not exceed the buffer's length, or start turns negative.
        const int start = buffer.getNumSamples() - numSamples;
        double re = 0.0, im = 0.0;
        for (int i = 0; i < numSamples; ++i)
        {
            // The window should hold whole cycles of every tone present, so that the others cancel
            // out of the sums: 4800 samples at 48 kHz hold 480 cycles of 4800 Hz, 600 of 6000 Hz
            // and 30 of 300 Hz.
            const double phase = 2.0 * juce::MathConstants<double>::pi * frequencyHz * (start + i) / rate;
            re += buffer.getSample (channel, start + i) * std::cos (phase);
            im += buffer.getSample (channel, start + i) * std::sin (phase);
        }
        // Combining both sums makes the result independent of the tone's phase. A sine of
        // amplitude A gives a magnitude of A * numSamples / 2, hence the factor 2 / numSamples.
        return 2.0 * std::sqrt (re * re + im * im) / numSamples;
    }

    // Demands bit-exact samples, with zeros for the first delay samples. A failed ASSERT leaves
    // this helper but not the test that called it.
    void expectDelayedBy (const juce::AudioBuffer<float>& out, const std::vector<float>& in, int channel, int delay)
    {
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const float expected = i >= delay ? in[static_cast<size_t> (i - delay)] : 0.0f;
            ASSERT_EQ (out.getSample (channel, i), expected) << "sample " << i;
        }
    }

    // A quarter of a second at 48 kHz, eight samples per cycle.
    const std::vector<float> sibilant = testing_support::sine (6000.0, rate, 12000, 0.3f);
}

TEST (DeEsser, WidthSetsTheQualityFactors)
{
    struct Case { float width; float q; double bandQ; };
    // The rows fit q = 4.5 - 3.3 * width and a band Q of 0.75 * q held between 1.1 and 2.8. Width
    // 0.65 gives q = 2.355 and 1.76625; width 0 would give 3.375 and is held at 2.8.
    const Case cases[] = {
        { 0.0f, 4.5f, 2.8 },    // band-pass clamped at 2.8
        { 0.5f, 2.85f, 2.1375 },
        { 0.65f, 2.355f, 1.76625 },
        { 1.0f, 1.2f, 1.1 },    // band-pass clamped at 1.1
    };
    for (const auto& c : cases)
    {
        const float q = DeEsser::qForWidth (c.width);
        EXPECT_NEAR (q, c.q, 1.0e-5f) << c.width;
        EXPECT_NEAR (DeEsser::bandQForCutQ (q), c.bandQ, 1.0e-5) << c.width;
    }
}

TEST (DeEsser, AWiderSettingCutsFurtherFromTheCentre)
{
    // A weak probe a third of an octave below the sibilant: a narrow cut
    // leaves it alone, a wide one takes it down with the sibilant.
    const auto probe = testing_support::sine (4800.0, rate, 12000, 0.01f);
    // The probe is 30 times weaker than the sibilant, so the sibilant dominates what the detector
    // hears.
    const auto input = sum (sibilant, probe);
    const auto dry = testing_support::toBuffer (input, 2);

    struct Case { float width; double lowest; double highest; };
    for (const auto& c : { Case { 0.0f, -3.4, -2.4 }, Case { 1.0f, -10.5, -9.3 } })
    {
        auto deEsser = preparedDeEsser ({ 1.0f, 6000.0f, c.width });
        auto buffer = dry;
        deEsser.process (buffer);
        // Wet over dry, so a cut is negative here, unlike in the next test, which divides dry by
        // wet.
        const double probeDb = 20.0 * std::log10 (amplitudeAt (buffer, 0, 4800.0, 4800) / amplitudeAt (dry, 0, 4800.0, 4800));
        EXPECT_GT (probeDb, c.lowest) << "width " << c.width;
        EXPECT_LT (probeDb, c.highest) << "width " << c.width;
    }
}

TEST (DeEsser, CutsASibilantByAtMost14DbTimesTheAmount)
{
    struct Case { const char* what; float amount; float maxCutDb; };
    // The expected cut is 14 * amount, so 0.45 gives 6.3 dB. An amount of 0.003 would give 0.042
    // dB, which the 0.02 tolerance tells apart from the exact zero expected.
    const Case cases[] = {
        { "amount 0 never cuts", 0.0f, 0.0f },
        { "an amount under 0.0036 never cuts", 0.003f, 0.0f },
        { "the default amount", 0.45f, 6.3f },
        { "full amount", 1.0f, 14.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto deEsser = preparedDeEsser ({ c.amount });
        auto buffer = testing_support::toBuffer (sibilant, 2);
        deEsser.process (buffer);
        EXPECT_NEAR (deEsser.getGainReductionDb(), c.maxCutDb, 0.02f);

        const auto dry = testing_support::toBuffer (sibilant, 2);
        // Checks the reported reduction against the audio itself, over the last 50 ms, where the
        // cut has had 200 ms to settle.
        const double cutDb = 20.0 * std::log10 (amplitudeAt (dry, 0, 6000.0, 2400) / amplitudeAt (buffer, 0, 6000.0, 2400));
        EXPECT_NEAR (cutDb, c.maxCutDb, 0.1);
    }
}

TEST (DeEsser, AVoicedSoundWithFewCrossingsIsNotCut)
{
    // Strong 6 kHz content under a louder 300 Hz voice: the S band is within
    // reach of the body, but the signal crosses zero too rarely for a sibilant.
    const auto voice = testing_support::sine (300.0, rate, 12000, 0.7f);
    const auto hiss = testing_support::sine (6000.0, rate, 12000, 0.28f);

    struct Case { const char* what; std::vector<float> input; bool cut; };
    // The second row is the control: the same 6 kHz tone without the voice must be cut, so the
    // first row cannot pass merely because the tone is too weak to trigger anything.
    const Case cases[] = {
        { "voiced with 6 kHz content", sum (voice, hiss), false },
        { "the 6 kHz content alone", hiss, true },
    };
    for (const auto& c : cases)
    {
        // The body's envelope is slower than the S band's: judge past the onset.
        auto deEsser = preparedDeEsser ({ 1.0f });
        // The first 4800 samples are 100 ms. Both parts go through the same processor, so the
        // second call starts from the envelopes the first one left.
        auto onset = testing_support::toBuffer (std::vector<float> (c.input.begin(), c.input.begin() + 4800), 2);
        auto steady = testing_support::toBuffer (std::vector<float> (c.input.begin() + 4800, c.input.end()), 2);
        deEsser.process (onset);
        deEsser.process (steady);
        EXPECT_EQ (deEsser.getGainReductionDb() > 1.0f, c.cut) << c.what << ": " << deEsser.getGainReductionDb();
    }
}

TEST (DeEsser, DetectsOnTheMeanOfTheChannels)
{
    struct Case { const char* what; int channels; bool opposite; float expectedDb; };
    const Case cases[] = {
        { "mono", 1, false, 14.0f },
        { "stereo, identical channels", 2, false, 14.0f },
        { "stereo, opposite channels cancel in the mean", 2, true, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto deEsser = preparedDeEsser ({ 1.0f }, c.channels);
        auto buffer = testing_support::toBuffer (sibilant, c.channels);
        // Negating channel 1 needs a second channel, which the one row with opposite set provides.
        // The mean is then zero at every sample, although each channel alone is a full sibilant.
        if (c.opposite)
            juce::FloatVectorOperations::negate (buffer.getWritePointer (1), buffer.getReadPointer (1), buffer.getNumSamples());
        deEsser.process (buffer);
        EXPECT_NEAR (deEsser.getGainReductionDb(), c.expectedDb, 0.02f) << c.what;
    }
}

TEST (DeEsser, SwitchedOffItOnlyDelaysWhateverListenSays)
{
    // At 8 kHz the delay is shorter than the stretch the de-esser works on at
    // once, so it wraps round several times within one.
    for (const double sampleRate : { 8000.0, 48000.0 })
        for (const bool listen : { false, true })
        {
            // Full amount, so that any cut applied while switched off would show up in the exact
            // comparison.
            Setting setting { 1.0f };
            setting.enabled = false;
            setting.listen = listen;
            auto deEsser = preparedDeEsser (setting, 2, sampleRate);
            auto buffer = testing_support::toBuffer (sibilant, 2);
            deEsser.process (buffer);
            SCOPED_TRACE (std::to_string (sampleRate) + (listen ? " Hz, listen on" : " Hz, listen off"));
            EXPECT_EQ (deEsser.getGainReductionDb(), 0.0f);
            // The delay follows the prepared rate: 1.5 ms is 12 samples at 8 kHz and 72 at 48 kHz.
            // The input is the same list of samples in both cases.
            expectDelayedBy (buffer, sibilant, 0, deEsser.getLookahead());
            expectDelayedBy (buffer, sibilant, 1, deEsser.getLookahead());
        }
}

TEST (DeEsser, ListenPlaysTheDelayedSBandOnEveryChannel)
{
    Setting setting;
    setting.listen = true;

    // Left carries the sibilant and a voice tone, right is silent: both
    // channels play the band of their mean, where only the sibilant survives.
    const auto voice = testing_support::sine (300.0, rate, 12000, 0.3f);
    const std::vector<float> silence (12000, 0.0f);
    juce::AudioBuffer<float> buffer (2, 12000);
    buffer.copyFrom (0, 0, sum (sibilant, voice).data(), 12000);
    buffer.copyFrom (1, 0, silence.data(), 12000);

    auto deEsser = preparedDeEsser (setting);
    deEsser.process (buffer);

    for (int i = 0; i < 12000; ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
    // The listened band goes through the same lookahead as the dry signal, so its first 72 samples
    // are exactly zero.
    for (int i = 0; i < deEsser.getLookahead(); ++i)
        ASSERT_EQ (buffer.getSample (0, i), 0.0f);
    // Half of 0.3, since the right channel is silent. The band must arrive uncut: the default
    // amount's 6.3 dB would leave about 0.073.
    EXPECT_NEAR (amplitudeAt (buffer, 0, 6000.0, 4800), 0.15, 0.005);
    // The voice also enters the mean at 0.15 and must come out below one hundredth of that, at
    // least 40 dB down.
    EXPECT_LT (amplitudeAt (buffer, 0, 300.0, 4800), 0.15 * 0.01);
}

TEST (DeEsser, LookaheadIsOneAndAHalfMilliseconds)
{
    struct Case { double rate; int expected; };
    // 44100 * 0.0015 is 66.15, which becomes 66; the other rates give whole numbers.
    for (const auto& c : { Case { 44100.0, 66 }, Case { 48000.0, 72 }, Case { 96000.0, 144 }, Case { 192000.0, 288 } })
        EXPECT_EQ (preparedDeEsser ({}, 2, c.rate).getLookahead(), c.expected) << c.rate;
    EXPECT_EQ (DeEsser().getLookahead(), 72) << "constructed for 48 kHz";
}

TEST (DeEsser, FrequencyMovesOfHalfAHertzOrLessChangeNothing)
{
    // This run handles all 12000 samples in one call while the cases below use two calls of 6000,
    // so the unchanged cases also require that splitting the audio makes no difference.
    auto reference = preparedDeEsser ({ 0.8f });
    auto buffer = testing_support::toBuffer (sibilant, 2);
    reference.process (buffer);

    struct Case { float frequency; bool changes; };
    // Both 0.5 Hz steps are exactly representable as floats, so they test the limit itself, from
    // either side.
    for (const auto& c : { Case { 6000.5f, false }, Case { 5999.5f, false }, Case { 6000.6f, true } })
    {
        auto deEsser = preparedDeEsser ({ 0.8f });
        auto first = testing_support::toBuffer (std::vector<float> (sibilant.begin(), sibilant.begin() + 6000), 2);
        auto second = testing_support::toBuffer (std::vector<float> (sibilant.begin() + 6000, sibilant.end()), 2);
        deEsser.process (first);
        deEsser.setFrequency (c.frequency);
        deEsser.process (second);

        bool differs = false;
        for (int i = 0; i < 6000; ++i)
            differs = differs || second.getSample (0, i) != buffer.getSample (0, 6000 + i);
        EXPECT_EQ (differs, c.changes) << c.frequency;
    }
}

TEST (DeEsser, StaysStableAtEveryRateAndSetting)
{
    const auto noise = testing_support::whiteNoise (24000, 0.9f, 31);
    // 11000 Hz lies above half the sample rate at 8000, 11025 and 16000 Hz and just below it at
    // 22050 Hz, where a filter designed without a limit could blow up.
    for (const double sampleRate : { 8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 192000.0 })
        for (const float frequency : { 2500.0f, 11000.0f })
            for (const float width : { 0.0f, 1.0f })
            {
                auto deEsser = preparedDeEsser ({ 1.0f, frequency, width }, 2, sampleRate);
                auto buffer = testing_support::toBuffer (noise, 2);
                deEsser.process (buffer);
                float largest = 0.0f;
                // A NaN or infinite sample sets the peak to infinity, and std::max keeps it there
                // for the rest of the loop. Without the isfinite check a NaN would be lost, as
                // std::max would return the old peak.
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    largest = std::isfinite (buffer.getSample (0, i)) ? std::max (largest, std::abs (buffer.getSample (0, i))) : INFINITY;
                EXPECT_LT (largest, 2.0f) << sampleRate << " Hz, " << frequency << " Hz, width " << width;
            }
}

TEST (DeEsser, ChannelsBeyondThePreparedOnesPassUnchanged)
{
    auto deEsser = preparedDeEsser ({ 1.0f }, 2);
    auto buffer = testing_support::toBuffer (sibilant, 3);
    deEsser.process (buffer);
    // The third channel is compared without any offset: it is not even delayed, so it runs ahead
    // of the two prepared ones by the lookahead.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_EQ (buffer.getSample (2, i), sibilant[static_cast<size_t> (i)]);
    // Shows that the prepared channels were being cut meanwhile, so the third did not pass just
    // because nothing was happening.
    EXPECT_GT (deEsser.getGainReductionDb(), 10.0f);
}

namespace
{
    // The de-esser's faster form against its first form, the setting moving
    // every quarter of the material.
    void expectSameAsFirstForm (const Setting (&quarters)[4])
    {
        using namespace testing_support;
        forEachSameOutputCase ({ 1, 2 }, [&] (const SameOutputCase& c)
        {
            // Both processors live outside the block callbacks, so their state runs through the
            // whole material of a case.
            DeEsser deEsser;
            deEsser.prepare (c.sampleRate, c.numChannels());
            ReferenceDeEsser reference (c.sampleRate, c.numChannels());

            const auto output = runInBlocks (c.input, c.blockSize, [&] (juce::AudioBuffer<float>& block, int start)
            {
                // The setting is looked up by the block's first sample, so it changes at block
                // boundaries. Both runs use the same block size and therefore switch at the same
                // sample.
                const auto& s = quarters[c.quarterOf (start)];
                deEsser.setEnabled (s.enabled);
                deEsser.setListen (s.listen);
                deEsser.setFrequency (s.frequency);
                deEsser.setAmount (s.amount);
                deEsser.setWidth (s.width);
                deEsser.process (block);
            });
            const auto expected = runInBlocks (c.input, c.blockSize, [&] (juce::AudioBuffer<float>& block, int start)
            {
                const auto& s = quarters[c.quarterOf (start)];
                reference.set (s.enabled, s.listen, s.frequency, s.amount, s.width);
                reference.process (block);
            });
            // A tolerance rather than equality, since the two forms may round differently.
            EXPECT_LE (largestDifference (output, expected), sameOutputTolerance) << c.describe();
        });
    }
}

// Cutting, then a new frequency, width and the full amount (redesigns), then
// listening, then switched off.
TEST (DeEsser, GivesWhatItsFirstFormGives)
{
    // The last three rows share amount, frequency and width, so there only the listen and enabled
    // flags move. Width 0.65 to 0.2 takes q from 2.355 to 3.84.
    expectSameAsFirstForm ({
        { 0.45f, 6000.0f, 0.65f, true, false },
        { 1.0f, 4500.0f, 0.2f, true, false },
        { 1.0f, 4500.0f, 0.2f, true, true },
        { 1.0f, 4500.0f, 0.2f, false, false },
    });
}

// Off with listen set (the dry audio passes), switched on while listening
// (the cut stands still), back from listening to cutting with new settings
// while the crossfade is still on its way, then a smaller amount while the
// cut releases.
TEST (DeEsser, GivesWhatItsFirstFormGivesSwitchedOnFromListening)
{
    // The last step swings the width from 1 to 0, so the band-pass Q jumps from its lower limit of
    // 1.1 to its upper one of 2.8.
    expectSameAsFirstForm ({
        { 0.8f, 7000.0f, 0.5f, false, true },
        { 0.8f, 7000.0f, 0.5f, true, true },
        { 1.0f, 9000.0f, 1.0f, true, false },
        { 0.2f, 3000.0f, 0.0f, true, false },
    });
}
