/*
 * Tests the de-clicker on its own with small synthetic signals whose correct result is known. Most
 * tests build a noise floor or tone, add an impulse or burst, run it through a prepared instance
 * and compare the output with the input shifted by the fixed latency. A difference near rounding
 * level means nothing was repaired; a clearly larger one, together with the click counter, means
 * something was. State persists between runs of one instance, so a test either resets it, takes a
 * new one or deliberately lets it carry on. The last test compares the class with a reference
 * implementation under changing settings.
 */
#include "engine/dsp/DeClicker.h"
#include "tests/support/ReferenceDeClicker.h"
#include "tests/support/SameOutput.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr int latency = DeClicker::latencySamples;
    constexpr float untouchedTolerance = 1.0e-5f; // FFT round trip of an unrepaired frame

    using Signal = std::vector<float>;
    using Channels = std::vector<Signal>;

    // Runs the signals through a prepared de-clicker in blocks of blockSize.
    Channels runThrough (DeClicker& deClicker, const Channels& input, int blockSize = 256)
    {
        // Sized from the first channel, so the input needs at least one channel and all of them
        // the same length.
        auto buffer = juce::AudioBuffer<float> (static_cast<int> (input.size()), static_cast<int> (input.front().size()));
        for (size_t c = 0; c < input.size(); ++c)
            buffer.copyFrom (static_cast<int> (c), 0, input[c].data(), static_cast<int> (input[c].size()));

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            // Refers to the big buffer's memory at an offset, so processing in place fills the
            // result piece by piece; the last block may be shorter.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                            std::min (blockSize, buffer.getNumSamples() - start));
            deClicker.process (block);
        }

        Channels output (input.size());
        for (size_t c = 0; c < input.size(); ++c)
            output[c].assign (buffer.getReadPointer (static_cast<int> (c)), buffer.getReadPointer (static_cast<int> (c)) + buffer.getNumSamples());
        return output;
    }

    Signal runMono (DeClicker& deClicker, const Signal& input, int blockSize = 256)
    {
        return runThrough (deClicker, { input }, blockSize).front();
    }

    // Largest difference between the output and the input delayed by the latency.
    float largestChange (const Signal& input, const Signal& output)
    {
        float largest = 0.0f;
        // Starts at the latency because earlier output has no matching input. A signal no longer
        // than the latency therefore reports no change.
        for (size_t i = static_cast<size_t> (latency); i < output.size(); ++i)
            largest = std::max (largest, std::abs (output[i] - input[i - static_cast<size_t> (latency)]));
        return largest;
    }

    Signal silence (int numSamples) { return Signal (static_cast<size_t> (numSamples), 0.0f); }

    // Taken by value, so the caller's signal stays clean and can serve again as the unclicked
    // version.
    Signal withImpulse (Signal signal, int at, float amplitude)
    {
        signal[static_cast<size_t> (at)] += amplitude;
        return signal;
    }

    Signal withNoise (Signal signal, int from, int length, float amplitude, unsigned seed = 5)
    {
        const auto noise = testing_support::whiteNoise (length, amplitude, seed);
        // Noise that would run past the end is cut off there.
        for (int i = 0; i < length && from + i < static_cast<int> (signal.size()); ++i)
            signal[static_cast<size_t> (from + i)] += noise[static_cast<size_t> (i)];
        return signal;
    }

    // A tone burst under a Gaussian envelope: its spectrum stays within about
    // +-800 Hz of the tone.
    Signal withToneBurst (Signal signal, int centre, double frequencyHz, float amplitude, double sampleRate = 48000.0)
    {
        constexpr double sigmaSamples = 30.0;
        // 120 samples are four sigmas, where the envelope is down to about 0.0003, so cutting it
        // off adds no audible step. The centre must lie at least 120 samples from both ends.
        for (int i = -120; i <= 120; ++i)
        {
            const double envelope = std::exp (-0.5 * (i / sigmaSamples) * (i / sigmaSamples));
            // Counted from the centre, so the cosine and the envelope peak together and the burst
            // reaches its full amplitude there.
            const double phase = 2.0 * juce::MathConstants<double>::pi * frequencyHz * i / sampleRate;
            signal[static_cast<size_t> (centre + i)] += amplitude * static_cast<float> (envelope * std::cos (phase));
        }
        return signal;
    }

    DeClicker preparedDeClicker (double sampleRate = 48000.0, int numChannels = 1)
    {
        DeClicker deClicker;
        deClicker.prepare (sampleRate, numChannels);
        return deClicker;
    }
}

TEST (DeClicker, BandsFollowTheSampleRate)
{
    // The ends are inclusive: at 48 kHz the first band is bins 4 to 7 and the next begins at 8. At
    // 96 kHz a bin spans twice the frequency, so the same band needs only bins 2 and 3.
    struct Case { double rate; std::array<int, 4> starts, ends; };
    const Case cases[] = {
        { 44100.0, { 4, 9, 15, 24 }, { 8, 14, 23, 42 } },
        { 48000.0, { 4, 8, 14, 22 }, { 7, 13, 21, 39 } },
        { 96000.0, { 2, 4, 7, 11 }, { 3, 6, 10, 19 } },
        { 8000.0, { 4, 8, 14, 22 }, { 7, 13, 21, 39 } }, // not above 8 kHz: treated as 48 kHz
    };
    for (const auto& c : cases)
    {
        const auto deClicker = preparedDeClicker (c.rate);
        for (int b = 0; b < DeClicker::numBands; ++b)
        {
            EXPECT_EQ (deClicker.getBandStart (b), c.starts[static_cast<size_t> (b)]) << c.rate << " band " << b;
            EXPECT_EQ (deClicker.getBandEnd (b), c.ends[static_cast<size_t> (b)]) << c.rate << " band " << b;
        }
    }
}

TEST (DeClicker, FocusBinFollowsTheHfFocus)
{
    // Values outside 0 to 1 behave like the nearest limit: -1 gives bin 4 as 0 does, and 3 gives
    // bin 9 as 1 does.
    struct Case { float focus; int bin; };
    const Case cases[] = { { 0.0f, 4 }, { 0.1f, 4 }, { 0.55f, 7 }, { 1.0f, 9 }, { -1.0f, 4 }, { 3.0f, 9 } };
    // One instance takes all the settings in turn, so each must replace the one before, downwards
    // too.
    auto deClicker = preparedDeClicker();
    for (const auto& c : cases)
    {
        deClicker.setHfFocus (c.focus);
        EXPECT_EQ (deClicker.getFocusBin(), c.bin) << c.focus;
    }
}

TEST (DeClicker, ThresholdsFollowSensitivityAndReduction)
{
    // Higher sensitivity lowers both ratios, so less of a rise counts as a click. The level is the
    // reduction as a gain: 24 dB gives 10^(-24/20) = 0.0631.
    struct Case { float sensitivity, reduceDb, bandRatio, binRatio, level; };
    const Case cases[] = {
        { 0.55f, 24.0f, 3.3572f, 3.5383f, 0.0631f },
        { 0.0f, 6.0f, 4.8f, 5.2f, 0.5012f },
        { 1.0f, 36.0f, 2.5058f, 2.5823f, 0.0158f },
        { 5.0f, 100.0f, 2.5058f, 2.5823f, 0.0158f }, // clamped to the ranges
        { -1.0f, 0.0f, 4.8f, 5.2f, 0.5012f },
    };
    for (const auto& c : cases)
    {
        // Never prepared: the thresholds depend on the settings alone, not on the sample rate.
        DeClicker deClicker;
        deClicker.setSensitivity (c.sensitivity);
        deClicker.setReductionDb (c.reduceDb);
        EXPECT_NEAR (deClicker.getBandRatio(), c.bandRatio, 1e-4) << c.sensitivity;
        EXPECT_NEAR (deClicker.getBinRatio(), c.binRatio, 1e-4) << c.sensitivity;
        EXPECT_NEAR (deClicker.getRepairLevel(), c.level, 1e-4) << c.reduceDb;
    }
}

// Each case is a click-like event, or something that must not be taken for
// one, on silence or on a faint noise floor.
TEST (DeClicker, RepairsOnlyWhatPassesTheDetectionRules)
{
    constexpr int n = 8000;
    constexpr int at = 4000;
    const auto floor = withNoise (silence (n), 0, n, 0.003f, 9);
    const auto lowBurst = withToneBurst (floor, at, 2100.0, 0.05f); // bins 4..7 only, at 48 kHz

    // The focus sets the lowest bin that counts, and the burst occupies bins 4 to 7. A focus of
    // 0.55 means bin 7 and leaves a single bin, which is not enough; 1.0 means bin 9 and leaves
    // none. The two noise cases differ only in length, so they separate a short event from the
    // start of a lasting sound.
    struct Case { const char* what; Signal signal; float hfFocus; bool repaired; };
    const Case cases[] = {
        { "impulse well above silence", withImpulse (silence (n), at, 0.01f), 0.1f, true },
        { "impulse too quiet for any band", withImpulse (silence (n), at, 0.001f), 0.1f, false },
        { "1.5 ms noise burst", withNoise (silence (n), at, 72, 0.2f), 0.1f, true },
        { "the same noise carrying on: an onset", withNoise (silence (n), at, n - at, 0.2f), 0.1f, false },
        { "low burst, all of its band above the focus", lowBurst, 0.1f, true },
        { "low burst, two bins above the focus", lowBurst, 0.45f, true },
        { "low burst, a single bin above the focus", lowBurst, 0.55f, false },
        { "low burst, band entirely below the focus", lowBurst, 1.0f, false },
    };

    for (const auto& c : cases)
    {
        // A new instance for each case, so the counter and the signal history belong to this case
        // alone.
        auto deClicker = preparedDeClicker();
        deClicker.setHfFocus (c.hfFocus);
        const auto out = runMono (deClicker, c.signal);
        const float change = largestChange (c.signal, out);

        if (c.repaired)
        {
            // A hundred times the tolerance used for untouched output, so the two outcomes cannot
            // be confused.
            EXPECT_GT (change, 1.0e-3f) << c.what;
            EXPECT_EQ (deClicker.getClickCounter(), 1) << c.what;
        }
        else
        {
            EXPECT_LT (change, untouchedTolerance) << c.what;
            EXPECT_EQ (deClicker.getClickCounter(), 0) << c.what;
        }
    }
}

// Every channel is repaired on its own detection, but only channel 0 counts.
TEST (DeClicker, CountsClicksOfTheFirstChannelOnly)
{
    constexpr int n = 12000;
    const auto floor = withNoise (silence (n), 0, n, 0.003f, 9);
    // Built on the same floor, so the two channels differ in nothing but the impulse.
    const auto clicked = withImpulse (floor, 4000, 0.1f);

    struct Case { const char* what; Signal left, right; int counted; bool leftRepaired, rightRepaired; };
    const Case cases[] = {
        { "a click on both channels", clicked, clicked, 1, true, true },
        { "a click on the second channel", floor, clicked, 0, false, true },
        { "a click on the first channel", clicked, floor, 1, true, false },
    };

    for (const auto& c : cases)
    {
        auto deClicker = preparedDeClicker (48000.0, 2);
        const auto out = runThrough (deClicker, { c.left, c.right });

        EXPECT_EQ (deClicker.getClickCounter(), c.counted) << c.what;
        // The flag follows the first channel as well: a click on the second is repaired without
        // raising it.
        EXPECT_EQ (deClicker.takeClickFlag(), c.counted > 0) << c.what;
        EXPECT_FALSE (deClicker.takeClickFlag()) << c.what << ": taking the flag clears it";
        // Compares the yes or no answer, so an unexpected repair fails just as a missing one does.
        EXPECT_EQ (largestChange (c.left, out[0]) > 1.0e-3f, c.leftRepaired) << c.what;
        EXPECT_EQ (largestChange (c.right, out[1]) > 1.0e-3f, c.rightRepaired) << c.what;
    }
}

// A click is seen by up to four successive centre frames; once one is
// counted, no other is for 12 frames.
TEST (DeClicker, CountsAtMostOneClickEveryTwelveFrames)
{
    constexpr int hop = 32;
    constexpr int numClicks = 12;

    // 10 frames are 320 samples, inside the 12-frame hold, so some clicks must go uncounted; 16
    // frames are 512 samples, outside it.
    struct Case { int framesApart; bool allCounted; };
    for (const auto& c : { Case { 10, false }, Case { 16, true } })
    {
        // The fixed 2000 samples cover the 1000 before the first click and leave enough after the
        // last for it to be detected: at 10 frames apart n is 5840 and the last click is at 4520.
        const int n = 2000 + numClicks * c.framesApart * hop;
        auto input = withNoise (silence (n), 0, n, 0.003f, 9);
        for (int k = 0; k < numClicks; ++k)
            input = withImpulse (input, 1000 + k * c.framesApart * hop, 0.1f);

        // Hop-long blocks from the reset on: each block ends with a frame.
        auto deClicker = preparedDeClicker();
        juce::AudioBuffer<float> block (1, hop);
        std::vector<int> countedAtFrame;
        for (int frame = 0; (frame + 1) * hop <= n; ++frame)
        {
            block.copyFrom (0, 0, input.data() + frame * hop, hop);
            // Read around each one-frame block, so a change in the counter can be tied to that
            // frame.
            const int before = deClicker.getClickCounter();
            deClicker.process (block);
            if (deClicker.getClickCounter() != before)
                countedAtFrame.push_back (frame);
        }

        // Starts at the second entry; with fewer than two counts there is no distance to check.
        for (size_t k = 1; k < countedAtFrame.size(); ++k)
            EXPECT_GE (countedAtFrame[k] - countedAtFrame[k - 1], 12) << c.framesApart;
        if (c.allCounted)
            EXPECT_EQ (deClicker.getClickCounter(), numClicks) << c.framesApart;
        else
        {
            EXPECT_LT (deClicker.getClickCounter(), numClicks) << c.framesApart;
            // With clicks 10 frames apart, a count can block the next click but not the one 20
            // frames on, so at least every second one is expected.
            EXPECT_GE (deClicker.getClickCounter(), numClicks / 2) << c.framesApart;
        }
    }
}

TEST (DeClicker, SilenceStaysSilentAtEveryRate)
{
    for (const double rate : { 8001.0, 16000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        auto deClicker = preparedDeClicker (rate, 2);
        const auto out = runThrough (deClicker, { silence (20000), silence (20000) });
        // Exactly zero, not merely small: the transform and the repair must not add rounding noise
        // to silence.
        for (const auto& channel : out)
            for (const float sample : channel)
                ASSERT_EQ (sample, 0.0f) << rate;
        EXPECT_EQ (deClicker.getClickCounter(), 0);
    }
}

// The first 128 samples after a reset only ever reach the output through
// frames that are resynthesised unrepaired.
TEST (DeClicker, NeverRepairsTheFirstFramesAfterAReset)
{
    constexpr int n = 6000;
    const auto floor = withNoise (silence (n), 0, n, 0.003f, 9);

    auto deClicker = preparedDeClicker();
    // The second round starts after a click has been repaired and counted, so it shows that reset
    // clears the history and the counter too.
    for (int round = 0; round < 2; ++round)
    {
        // The first, a middle and the last of the 128 samples.
        for (const int at : { 0, 64, 127 })
        {
            deClicker.reset();
            const auto input = withImpulse (floor, at, 0.3f);
            EXPECT_LT (largestChange (input, runMono (deClicker, input)), untouchedTolerance) << at;
            EXPECT_EQ (deClicker.getClickCounter(), 0) << at;
        }

        deClicker.reset();
        // Shows that the impulse is strong enough to be repaired, so the checks above pass because
        // of its position and not its size.
        const auto later = withImpulse (floor, 2000, 0.3f);
        EXPECT_GT (largestChange (later, runMono (deClicker, later)), 1.0e-3f) << "the same click later on";
        EXPECT_EQ (deClicker.getClickCounter(), 1);
    }
}

TEST (DeClicker, ListenDeltaPlaysWhatWasRemoved)
{
    constexpr int n = 8000;
    constexpr int at = 4000;
    // The steady tone gives the repair something to preserve and must not itself appear in the
    // delta.
    const auto clean = withNoise (testing_support::sine (220.0, 48000.0, n, 0.3f), 0, n, 0.003f, 9);
    const auto clicked = withImpulse (clean, at, 0.2f);

    auto peakOf = [] (const Signal& signal, int from, int to)
    {
        float peak = 0.0f;
        for (int i = from; i < to; ++i)
            peak = std::max (peak, std::abs (signal[static_cast<size_t> (i)]));
        return peak;
    };

    {
        auto deClicker = preparedDeClicker();
        deClicker.setListenDelta (true);
        EXPECT_LT (peakOf (runMono (deClicker, clean), 0, n), 1.0e-5f) << "nothing repaired: near silence";
    }
    {
        auto deClicker = preparedDeClicker();
        const auto repaired = runMono (deClicker, clicked);
        // Puts the instance back to its starting state, so both runs make the same repairs and can
        // be compared sample by sample.
        deClicker.reset();
        deClicker.setListenDelta (true);
        const auto delta = runMono (deClicker, clicked);

        float largestError = 0.0f;
        for (size_t i = static_cast<size_t> (latency); i < delta.size(); ++i)
        {
            // 3.1622777 is 10^(10/20), the gain for 10 dB.
            const float removed = clicked[i - static_cast<size_t> (latency)] - repaired[i];
            largestError = std::max (largestError, std::abs (delta[i] - removed * 3.1622777f));
        }
        EXPECT_LT (largestError, 1.0e-5f) << "the delta is the removed part, 10 dB up";
        // The click leaves one latency after it went in. Without this check a silent delta from a
        // run that repaired nothing would pass as well.
        EXPECT_GT (peakOf (delta, at + latency - 64, at + latency + 64), 0.05f);
    }
    {
        auto deClicker = preparedDeClicker();
        // Both switches are set, and the disabled state has to win.
        deClicker.setEnabled (false);
        deClicker.setListenDelta (true);
        EXPECT_LT (largestChange (clicked, runMono (deClicker, clicked)), untouchedTolerance) << "off: listening changes nothing";
    }
}

// Off, the output fades to the dry line, which has the same delay, so a click
// passes exactly 352 samples late; on again, clicks are repaired again.
TEST (DeClicker, SwitchingCrossfadesWithoutMovingTheDelay)
{
    constexpr int segment = 6000;
    // 23 whole cycles per segment, so that the segments join without a kink.
    const auto floor = withNoise (testing_support::sine (184.0, 48000.0, segment, 0.2f), 0, segment, 0.003f, 9);
    // The click sits late in the segment, well after the crossfade that begins at its start.
    const auto clicked = withImpulse (floor, 5000, 0.2f);

    // Not reset between segments: each change of the switch must be heard as a fade in running
    // audio.
    auto deClicker = preparedDeClicker();
    const bool switches[] = { true, false, true, false };
    for (const bool on : switches)
    {
        deClicker.setEnabled (on);
        const auto out = runMono (deClicker, clicked);
        // The click at 5000 comes out at 5352, still inside the 6000-sample segment, so it is
        // judged under the setting it was played with.
        const float clickChange = std::abs (out[5000 + latency] - clicked[5000]);
        if (on)
            EXPECT_GT (clickChange, 0.05f);
        else
            EXPECT_LT (clickChange, 1.0e-4f);

        // Away from the click the output is the input 352 samples late,
        // through the whole crossfade.
        EXPECT_LT (largestChange (Signal (clicked.begin(), clicked.begin() + 4500), Signal (out.begin(), out.begin() + 4500)),
                   1.0e-4f);
    }
}

TEST (DeClicker, OutputDoesNotDependOnTheBlockSize)
{
    constexpr int n = 20000;
    // Clicks at regular places over a noisy tone make repairs happen throughout, so the comparison
    // covers more than plain delay.
    auto input = withNoise (testing_support::sine (300.0, 44100.0, n, 0.3f), 0, n, 0.01f, 3);
    for (int at = 1000; at < n; at += 1500)
        input = withImpulse (input, at, 0.4f);

    auto deClicker = preparedDeClicker (44100.0);
    // The whole signal as a single block serves as the reference.
    const auto reference = runMono (deClicker, input, n);
    // One sample, the hop of 32 with its neighbours on both sides, and a size that is not a
    // multiple of it.
    for (const int blockSize : { 1, 31, 32, 33, 500 })
    {
        deClicker.reset();
        // Compared for exact equality: the frames must fall on the same samples however the input
        // is cut, and reset gives each run the same start.
        EXPECT_EQ (runMono (deClicker, input, blockSize), reference) << blockSize;
    }
}

TEST (DeClicker, ChannelsBeyondThePreparedOnesPassUnchanged)
{
    const auto input = withImpulse (testing_support::whiteNoise (4000, 0.1f, 4), 2000, 0.5f);

    // Without prepare there are no channels to work on, so the signal passes exactly and without
    // the latency.
    DeClicker unprepared;
    EXPECT_EQ (runThrough (unprepared, { input }).front(), input);

    auto mono = preparedDeClicker (48000.0, 1);
    const auto out = runThrough (mono, { input, input });
    EXPECT_GT (largestChange (input, out[0]), 0.0f);
    // Compared without a shift: the extra channel is left alone and not delayed, while the
    // prepared one next to it is.
    EXPECT_EQ (out[1], input);
}

// Rates down to just above 8 kHz squeeze the bands against the top bins;
// the output must stay finite and bounded however loud the input.
TEST (DeClicker, StaysFiniteAtLowAndHighRates)
{
    for (const double rate : { 8001.0, 11025.0, 22050.0, 192000.0 })
    {
        auto deClicker = preparedDeClicker (rate, 1);
        for (int b = 0; b < DeClicker::numBands; ++b)
        {
            // Bands must stay above bin 1, hold at least two bins, since the end is inclusive, and
            // not pass bin 64.
            EXPECT_GE (deClicker.getBandStart (b), 2) << rate;
            EXPECT_GT (deClicker.getBandEnd (b), deClicker.getBandStart (b)) << rate;
            EXPECT_LE (deClicker.getBandEnd (b), 64) << rate;
        }

        auto input = testing_support::whiteNoise (30000, 1.0f, 8);
        // Impulses of 20 on noise of up to 1 go far beyond full scale.
        for (int at = 500; at < 30000; at += 700)
            input = withImpulse (input, at, 20.0f);
        // 97 is not a multiple of the hop, so frames complete at changing places within the
        // blocks.
        const auto out = runMono (deClicker, input, 97);
        // The input reaches at most 21, so a limit of 100 catches runaway values without
        // prescribing the exact repair.
        for (const float sample : out)
            ASSERT_TRUE (std::isfinite (sample) && std::abs (sample) < 100.0f) << rate;
    }
}

// The de-clicker's faster form against its first form, on the same-output
// material with clicks added to both channels, its setting moving every
// quarter: the defaults, the most sensitive and deepest repair with a high
// focus, listening to what is removed, then off. The clicks counted agree too.
TEST (DeClicker, GivesWhatItsFirstFormGives)
{
    using namespace testing_support;
    struct Setting { bool on; float sensitivity, reduceDb, hfFocus; bool listen; };
    const Setting quarters[] = {
        { true, 0.55f, 24.0f, 0.1f, false },
        { true, 1.0f, 36.0f, 0.6f, false },
        { true, 0.55f, 24.0f, 0.1f, true },
        { false, 0.55f, 24.0f, 0.1f, false },
    };

    forEachSameOutputCase ({ 2 }, [&] (const SameOutputCase& c)
    {
        auto clicked = c.input;
        // The second channel's clicks are negative and 1300 samples later, wrapping to the start
        // if they would pass the end. The channels therefore never share the same pattern, and
        // mixing them up would show.
        for (size_t at = 1000; at < clicked[0].size(); at += 3000)
        {
            clicked[0][at] += 0.3f;
            clicked[1][(at + 1300) % clicked[1].size()] -= 0.2f;
        }

        DeClicker deClicker;
        deClicker.prepare (c.sampleRate, 2);
        ReferenceDeClicker reference;
        reference.prepare (c.sampleRate, 2);
        // A generic lambda, so both classes get the same calls in the same order although they
        // share no base type.
        const auto run = [&] (auto& module)
        {
            return runInBlocks (clicked, c.blockSize, [&] (juce::AudioBuffer<float>& block, int start)
            {
                // The setting is chosen by the block's first sample, so a change takes effect at a
                // block boundary even when a quarter ends inside a block.
                const auto& s = quarters[c.quarterOf (start)];
                module.setEnabled (s.on);
                module.setSensitivity (s.sensitivity);
                module.setReductionDb (s.reduceDb);
                module.setHfFocus (s.hfFocus);
                module.setListenDelta (s.listen);
                module.process (block);
            });
        };

        // Each module is run exactly once, so the counters read next cover precisely this
        // material.
        EXPECT_LE (largestDifference (run (deClicker), run (reference)), sameOutputTolerance) << c.describe();
        EXPECT_EQ (deClicker.getClickCounter(), reference.getClickCounter()) << c.describe();
        // Two counters at zero would also agree; this makes sure that clicks were really found.
        EXPECT_GT (deClicker.getClickCounter(), 0) << c.describe();
    });
}
