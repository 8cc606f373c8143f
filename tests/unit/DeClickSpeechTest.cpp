/*
 * Measures the de-clicker on real speech by adding clicks whose positions and lengths are known,
 * then comparing chain runs with the stage on and off. The clicked pair shows how many clicks are
 * counted near their places and how far the high band drops there. The untouched pair shows how
 * much the stage alters speech that had no clicks added. Comparing on with off, rather than output
 * with input, cancels whatever the other stages do alike in both runs.
 */
#include "engine/ParameterSet.h"
#include "engine/dsp/BiquadStage.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

// Recorded speech with synthetic mouth clicks inserted at known places, run
// through the whole chain with the de-click on and off.
namespace
{
    using Signal = std::vector<float>;

    constexpr double rate = 48000.0;
    constexpr int localWindow = 960;            // 20 ms around a click for the speech level
    constexpr float quietestSpeech = 0.01f;     // no clicks into pauses

    struct InsertedClick
    {
        int at;
        int length;
    };

    // Joins the phrases into one signal; a missing recording adds nothing, and the test checks the
    // total length before relying on it.
    Signal packagedPhrases()
    {
        Signal speech;
        for (const char* name : { "Front_Left.wav", "Front_Center.wav", "Front_Right.wav", "Rear_Left.wav",
                                  "Rear_Center.wav", "Rear_Right.wav", "Side_Left.wav", "Side_Right.wav" })
        {
            const auto phrase = testing_support::loadPackagedSpeech (name);
            speech.insert (speech.end(), phrase.begin(), phrase.end());
        }
        return speech;
    }

    // The window is clipped to the signal but the sum is still divided by the full length, so the
    // part outside counts as silence. The length must not be zero.
    float rmsOf (const Signal& signal, int from, int length)
    {
        double sum = 0.0;
        for (int i = std::max (0, from); i < std::min (from + length, static_cast<int> (signal.size())); ++i)
            sum += static_cast<double> (signal[static_cast<size_t> (i)]) * signal[static_cast<size_t> (i)];
        return static_cast<float> (std::sqrt (sum / length));
    }

    Signal filtered (const Signal& signal, const std::vector<BiquadStage>& design)
    {
        // Works on a copy with cleared states, so no filter memory carries over from an earlier
        // signal.
        auto stages = design;
        for (auto& stage : stages)
            stage.prepareStates (1);
        Signal out (signal.size());
        for (size_t i = 0; i < signal.size(); ++i)
        {
            double x = signal[i];
            for (auto& stage : stages)
                x = stage.processSample (x, 0);
            out[i] = static_cast<float> (x);
        }
        return out;
    }

    Signal highPassed (const Signal& signal, double cornerHz)
    {
        // Two second-order stages in series: 6 dB down at the corner and 24 dB per octave below
        // it.
        std::vector<BiquadStage> stages (2);
        for (auto& stage : stages)
            designHighPass (stage, rate, cornerHz, 0.70710678);
        return filtered (signal, stages);
    }

    // The band the de-clicker works in, without its edges.
    Signal highBand (const Signal& signal)
    {
        // The two high-passes and two low-passes leave roughly 2 to 12 kHz, with the same steep
        // slope on either side.
        std::vector<BiquadStage> stages (4);
        designHighPass (stages[0], rate, 2000.0, 0.70710678);
        designHighPass (stages[1], rate, 2000.0, 0.70710678);
        designLowPass (stages[2], rate, 12000.0, 0.70710678);
        designLowPass (stages[3], rate, 12000.0, 0.70710678);
        return filtered (signal, stages);
    }

    // Clicks of 1 to 3 ms, 15 to 25 dB above the speech around them, at least
    // 30 ms apart and only where someone is speaking; every other one is
    // high-passed, the rest broadband. A click is noise under a Hann envelope.
    std::vector<InsertedClick> insertClicks (Signal& speech)
    {
        // One generator with a fixed seed supplies lengths, levels and gaps in turn, so adding or
        // reordering a draw changes all later clicks.
        std::mt19937 generator (2024);
        std::uniform_int_distribution<int> lengths (48, 144);
        std::uniform_int_distribution<int> gaps (1440, 2880);
        std::uniform_real_distribution<float> levelsDb (15.0f, 25.0f);

        std::vector<InsertedClick> clicks;
        // Keeps room at the end for the longest click, 144 samples, plus a full level window.
        const int last = static_cast<int> (speech.size()) - localWindow - 144;
        for (int at = localWindow; at < last;)
        {
            // The window looks back 480 samples, and gaps are at least 1440, so an earlier click
            // never raises the level measured here.
            const float localRms = rmsOf (speech, at - localWindow / 2, localWindow);
            if (localRms < quietestSpeech)
            {
                // Tries again 5 ms further on; no random number has been drawn, so pauses don't
                // disturb the sequence.
                at += 240;
                continue;
            }

            const int length = lengths (generator);
            // Seeded by the click's number: the clicks differ from each other but repeat from run
            // to run.
            auto click = testing_support::whiteNoise (length, 1.0f, static_cast<unsigned> (clicks.size() + 1));
            if (clicks.size() % 2 == 1)
                click = highPassed (click, 3000.0);
            // Applied after the high-pass, so the filtered clicks also start from zero and fade
            // out smoothly.
            for (int i = 0; i < length; ++i)
                click[static_cast<size_t> (i)] *= 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * static_cast<float> (i) / static_cast<float> (length));

            // Dividing by the shaped click's own level makes the decibel figure exact: 15 dB puts
            // its RMS at 5.6 times the speech around it, 25 dB at 17.8 times.
            const float gain = localRms * std::pow (10.0f, levelsDb (generator) / 20.0f) / rmsOf (click, 0, length);
            for (int i = 0; i < length; ++i)
                speech[static_cast<size_t> (at + i)] += gain * click[static_cast<size_t> (i)];

            clicks.push_back ({ at, length });
            at += length + gaps (generator);
        }
        return clicks;
    }

    struct ChainRun
    {
        Signal output;
        std::vector<int> countedAt; // samples run when the published count went up
        int latency = 0;
    };

    ChainRun runChain (const Signal& input, bool deClickOn)
    {
        // A new harness for each run, so counts and filter memory start from nothing and runs can
        // be compared.
        testing_support::ProcessorHarness harness (1, rate, 512);
        harness.setParameter (ParamIds::declickOn, deClickOn ? 1.0f : 0.0f);

        ChainRun result;
        result.latency = harness.processor.getLatencySamples();
        // Small blocks date each count to within 32 samples.
        constexpr int blockSize = 32;
        int published = 0;
        result.output = harness.runMono (input, blockSize, [&] (int blockIndex)
        {
            const int count = harness.processor.readMeterReadings().clickCount;
            // Notes that the total changed, not by how much: two clicks counted within one block
            // make one entry.
            if (count != published)
                result.countedAt.push_back ((blockIndex + 1) * blockSize);
            published = count;
        }).front();
        return result;
    }

    double energyOf (const Signal& signal, int from, int length)
    {
        const double rms = rmsOf (signal, from, length);
        // Multiplying the mean square by the length gives back the sum of squares.
        return rms * rms * length;
    }
}

TEST (DeClickSpeech, RemovesInsertedMouthClicksAndLeavesSpeechAlone)
{
    const auto speech = packagedPhrases();
    // Five seconds, or 240000 samples.
    ASSERT_GT (speech.size(), static_cast<size_t> (rate * 5)) << "alsa-utils' recordings are missing";

    auto clicked = speech;
    const auto clicks = insertClicks (clicked);
    ASSERT_GE (clicks.size(), 50u);

    const auto on = runChain (clicked, true);
    const auto off = runChain (clicked, false);

    // A click at input position p lies in the centre frames completed
    // between p + 224 and p + length + 351 input samples.
    int counted = 0;
    for (const auto& click : clicks)
    {
        // The accepted span is slightly wider than the computed one because counts are only seen
        // at block ends. For a click at 10000 of length 100 it admits totals from 10208 to 10464.
        const auto found = std::find_if (on.countedAt.begin(), on.countedAt.end(), [&] (int samplesDone)
                                         { return samplesDone > click.at + 200 && samplesDone <= click.at + click.length + 384; });
        counted += found != on.countedAt.end() ? 1 : 0;
    }
    // Rounded up, so 53 clicks would need 43 counted.
    EXPECT_GE (counted, static_cast<int> (std::ceil (0.8 * static_cast<double> (clicks.size()))))
        << counted << " of " << clicks.size() << " inserted clicks counted";

    const auto highOn = highBand (on.output);
    const auto highOff = highBand (off.output);
    double dropSumDb = 0.0;
    for (const auto& click : clicks)
    {
        // Moves from the input position to where the click leaves the chain, with 32 samples of
        // margin on each side. The same offset is used for the off run, which relies on the switch
        // leaving the latency alone.
        const int from = click.at + on.latency - 32;
        const int length = click.length + 64;
        dropSumDb += 10.0 * std::log10 (energyOf (highOff, from, length) / energyOf (highOn, from, length));
    }
    // An average of decibel values, so each click weighs the same however loud the speech around
    // it.
    const double meanDropDb = dropSumDb / static_cast<double> (clicks.size());
    EXPECT_GE (meanDropDb, 10.0);

    const auto cleanOn = runChain (speech, true);
    const auto cleanOff = runChain (speech, false);
    const int n = static_cast<int> (speech.size());
    // A ratio of RMS levels, hence 20 times the logarithm; the 0.5 dB limit is about 6 percent.
    const double levelChangeDb = 20.0 * std::log10 (rmsOf (cleanOn.output, 0, n) / rmsOf (cleanOff.output, 0, n));
    const double highChangeDb = 20.0 * std::log10 (rmsOf (highBand (cleanOn.output), 0, n)
                                                   / rmsOf (highBand (cleanOff.output), 0, n));
    EXPECT_LT (std::abs (levelChangeDb), 0.5);
    EXPECT_LT (std::abs (highChangeDb), 0.5);

    // These go into the test report only and decide nothing; the last one shows how often the
    // stage reacts to speech without added clicks.
    RecordProperty ("insertedClicks", static_cast<int> (clicks.size()));
    RecordProperty ("insertedClicksCounted", counted);
    RecordProperty ("meanHighBandDropDb", juce::String (meanDropDb, 2).toStdString());
    RecordProperty ("cleanSpeechClicks", static_cast<int> (cleanOn.countedAt.size()));
}
