#include "engine/dsp/FineTruePeakDetector.h"
#include "engine/dsp/LookaheadGainRing.h"
#include "engine/dsp/OutputClipper.h"
#include "engine/dsp/OutputLimiter.h"
#include "tests/support/ReferenceOutputLimiter.h"
#include "tests/support/SameOutput.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using testing_support::processInBlocks;

namespace
{
    const float ceilingMinus1 = static_cast<float> (std::pow (10.0, -0.05));
    // Where the limiter holds true peaks at a -1 dB ceiling.
    const float targetMinus1 = static_cast<float> (std::pow (10.0, 0.05 * (-1.0 - OutputLimiter::peakMarginDb)));

    OutputLimiter preparedLimiter (double rate = 48000.0, int numChannels = 1, int speed = 0, float ceilingDb = -1.0f)
    {
        OutputLimiter limiter;
        limiter.setSpeed (speed);
        limiter.setCeilingDb (ceilingDb);
        limiter.prepare (rate, numChannels);
        return limiter;
    }

    std::vector<float> squareWave (int halfPeriod, int numSamples)
    {
        std::vector<float> out (static_cast<size_t> (numSamples));
        for (int i = 0; i < numSamples; ++i)
            out[static_cast<size_t> (i)] = (i / halfPeriod) % 2 == 0 ? 1.0f : -1.0f;
        return out;
    }

    // A quiet constant bed shows the applied gain at every output sample.
    struct SpikeOnBed
    {
        static constexpr float bed = 0.001f;
        static constexpr int spikeAt = 1000;
        std::vector<float> input = std::vector<float> (20000, bed);
        SpikeOnBed() { input[spikeAt] = 1.0f; }
    };

    // Loud, varied material: speech driven far over the ceiling, a square
    // burst, a noise burst and silence; the right channel differs from the left.
    std::vector<std::vector<float>> loudStereoMaterial()
    {
        auto speech = testing_support::loadPackagedSpeech();
        speech.resize (48000);
        std::vector<float> left;
        for (const float x : speech)
            left.push_back (4.0f * x);
        const auto square = squareWave (37, 4000);
        left.insert (left.end(), square.begin(), square.end());
        const auto noise = testing_support::whiteNoise (6000, 1.6f, 5);
        left.insert (left.end(), noise.begin(), noise.end());
        left.insert (left.end(), 3000, 0.0f);

        std::vector<float> right (left.size());
        for (size_t i = 0; i < left.size(); ++i)
            right[i] = 0.7f * left[(i + 23) % left.size()];
        return { left, right };
    }
}

TEST (OutputLimiter, LookaheadIsTwoAndAHalfMilliseconds)
{
    // At the lowest rates the detector's delay and a sample to ramp over are more.
    struct Case { double rate; int lookahead; };
    const int shortest = FineTruePeakDetector::delaySamples + 2;
    for (const auto& c : { Case { 44100.0, 110 }, Case { 48000.0, 120 }, Case { 96000.0, 240 }, Case { 192000.0, 480 }, Case { 8001.0, shortest },
                           Case { 13599.0, shortest }, Case { 16000.0, 40 } })
        EXPECT_EQ (preparedLimiter (c.rate).getLookahead(), c.lookahead) << c.rate;
}

TEST (OutputLimiter, FullScaleSquareWaveStaysUnderTheCeilingWithoutClipping)
{
    auto limiter = preparedLimiter (48000.0, 2);
    const auto square = squareWave (240, 24000);
    const auto out = processInBlocks (limiter, { square, square }, 512);

    // The reconstruction rings beside each edge over full scale, so the gain
    // around the edges comes down to the peak target over that ring.
    FineTruePeakDetector detector;
    std::vector<float> estimates (square.size());
    detector.pushBlock (square.data(), static_cast<int> (square.size()), estimates.data(), 1.0f);
    const float ring = *std::max_element (estimates.begin(), estimates.end());
    EXPECT_GT (ring, 1.05f);
    float largest = 0.0f;
    float smallest = 1.0f;
    for (size_t i = 2000; i < out[0].size(); ++i)
    {
        largest = std::max (largest, std::abs (out[0][i]));
        smallest = std::min (smallest, std::abs (out[0][i]));
    }
    EXPECT_LE (largest, ceilingMinus1);
    EXPECT_NEAR (smallest, targetMinus1 / ring, 1.0e-4f);
    EXPECT_NEAR (limiter.getGrDb(), -20.0f * std::log10 (targetMinus1 / ring), 0.01f);

    OutputClipper clipper;
    clipper.setCeilingDb (-1.0f);
    auto clipped = testing_support::toBuffer (out[0], 1);
    EXPECT_EQ (clipper.process (clipped).clipAmountDb, 0.0f);
}

TEST (OutputLimiter, SingleSpikeIsMetByAStraightLineAndHeldOnBothSides)
{
    auto limiter = preparedLimiter();
    const SpikeOnBed fixture;
    const auto out = processInBlocks (limiter, { fixture.input }, 64)[0];
    const int L = limiter.getLookahead();
    const size_t spikeOut = static_cast<size_t> (SpikeOnBed::spikeAt + L);

    // The detector has measured the stretch from the frame before the spike to
    // the spike its delay less one sample after the spike came in; from then
    // on the gain falls linearly and reaches the peak target's gain in time
    // for that frame. A lone sample's reconstruction peaks at the sample.
    const int known = FineTruePeakDetector::delaySamples - 1;
    const int ramp = L - FineTruePeakDetector::delaySamples;
    const float drop = 1.0f - targetMinus1;
    for (int m = 0; m < ramp; ++m)
    {
        const float expected = 1.0f - static_cast<float> (m + 1) * drop / static_cast<float> (ramp);
        const float applied = out[static_cast<size_t> (SpikeOnBed::spikeAt + known + m)] / SpikeOnBed::bed;
        ASSERT_NEAR (applied, expected, 2.0e-5f) << "step " << m;
    }
    for (int m = 0; m < known; ++m)
        ASSERT_EQ (out[static_cast<size_t> (SpikeOnBed::spikeAt + m)], SpikeOnBed::bed) << "untouched before the need is known, " << m;
    EXPECT_NEAR (out[spikeOut], targetMinus1, 1.0e-5f);
    EXPECT_LE (out[spikeOut], targetMinus1);

    // The samples on both sides share the spike's stretches and leave with its
    // gain; the one after it once its need has left the ring, so the gain may
    // already have taken one recovery step.
    for (size_t beside : { spikeOut - 1, spikeOut + 1 })
        EXPECT_NEAR (out[beside] / SpikeOnBed::bed, targetMinus1, 1.0e-4f);
    EXPECT_NEAR (limiter.getGrDb(), 0.0f, 1.0e-3f) << "the last block is long past the spike";
}

TEST (OutputLimiter, GainRecoversAfterASpikeWithTheSpeedsOnePole)
{
    struct Case { int speed; double attackSeconds; };
    for (const auto& c : { Case { 0, 0.035 }, Case { 1, 0.018 }, Case { 2, 0.065 } })
    {
        auto limiter = preparedLimiter (48000.0, 1, c.speed);
        const SpikeOnBed fixture;
        const auto out = processInBlocks (limiter, { fixture.input }, 512)[0];
        const size_t recoveryStart = static_cast<size_t> (SpikeOnBed::spikeAt + limiter.getLookahead() + 2);
        const auto deficit = [&out] (size_t at) { return 1.0f - out[at] / SpikeOnBed::bed; };

        const auto oneTimeConstant = static_cast<size_t> (std::lround (c.attackSeconds * 48000.0));
        SCOPED_TRACE (c.speed);
        EXPECT_NEAR (deficit (recoveryStart + oneTimeConstant) / deficit (recoveryStart), std::exp (-1.0f), 0.01f);
        EXPECT_LT (deficit (recoveryStart + 6 * oneTimeConstant), 0.003f * deficit (recoveryStart));
    }
}

TEST (OutputLimiter, SpeedSurvivesANewPreparation)
{
    const auto input = loudStereoMaterial();

    OutputLimiter switchedThenPrepared;
    switchedThenPrepared.setSpeed (1);
    switchedThenPrepared.prepare (48000.0, 2);
    switchedThenPrepared.prepare (96000.0, 2);
    auto freshFast = preparedLimiter (96000.0, 2, 1);
    auto freshAuto = preparedLimiter (96000.0, 2, 0);

    const auto out = processInBlocks (switchedThenPrepared, input, 512);
    EXPECT_EQ (out, processInBlocks (freshFast, input, 512));
    EXPECT_NE (out, processInBlocks (freshAuto, input, 512));
}

TEST (OutputLimiter, SwitchedOffItOnlyDelaysAndFadesTheLimitingOut)
{
    const auto input = loudStereoMaterial();

    auto offFromTheStart = preparedLimiter (48000.0, 2);
    offFromTheStart.setEnabled (false);
    offFromTheStart.reset();
    const auto out = processInBlocks (offFromTheStart, input, 256);
    const int L = offFromTheStart.getLookahead();
    for (size_t i = 0; i < out[0].size(); ++i)
    {
        const float expected = i >= static_cast<size_t> (L) ? input[0][i - static_cast<size_t> (L)] : 0.0f;
        ASSERT_EQ (out[0][i], expected) << i;
    }
    EXPECT_EQ (offFromTheStart.getGrDb(), 0.0f);

    // Switched off while limiting: 10 ms later the effect is down to e^-1 of
    // itself, 100 ms later it is gone.
    auto limiter = preparedLimiter (48000.0, 1);
    const auto square = squareWave (240, 24000);
    processInBlocks (limiter, { square }, 512);
    limiter.setEnabled (false);
    const auto faded = processInBlocks (limiter, { square }, 24000)[0];
    const auto effect = [&faded, &square, L] (size_t at) { return std::abs (std::abs (faded[at]) - std::abs (square[at - static_cast<size_t> (L)])); };
    EXPECT_GT (effect (480), 0.02f);
    EXPECT_LT (effect (4800 + 100), 1.0e-4f);
}

TEST (OutputLimiter, MatchesTheStraightforwardRuleSampleForSample)
{
    const auto input = loudStereoMaterial();
    struct Case { double rate; int speed; float ceilingDb; int blockSize; };
    const Case cases[] = {
        { 44100.0, 0, -1.0f, 512 }, { 48000.0, 1, -6.0f, 1 }, { 48000.0, 2, -0.1f, 333 },
        { 96000.0, 0, -1.0f, 4096 }, { 192000.0, 1, -3.0f, 64 },
    };

    for (const auto& c : cases)
    {
        auto limiter = preparedLimiter (c.rate, 2, c.speed, c.ceilingDb);
        const auto out = processInBlocks (limiter, input, c.blockSize);

        testing_support::ReferenceOutputLimiter reference (c.rate, 2, c.speed, c.ceilingDb);
        ASSERT_EQ (reference.getLookahead(), limiter.getLookahead());
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, speed " << c.speed << ", ceiling " << c.ceilingDb);
        for (size_t i = 0; i < input[0].size(); ++i)
        {
            float frame[2] = { input[0][i], input[1][i] };
            reference.processFrame (frame);
            ASSERT_EQ (out[0][i], frame[0]) << "sample " << i;
            ASSERT_EQ (out[1][i], frame[1]) << "sample " << i;
        }
    }
}

// The shared material at every rate, channel count and block size: the
// samples and the reduction reading of each block against the plain rule.
TEST (OutputLimiter, GivesWhatItsPlainRuleGivesOnTheSharedMaterial)
{
    using namespace testing_support;
    forEachSameOutputCase ({ 1, 2 }, [] (const SameOutputCase& c)
    {
        ReferenceOutputLimiter reference (c.sampleRate, c.numChannels(), 0, -1.0f);
        Channels expected = c.input;
        std::vector<float> appliedGains (c.input[0].size());
        for (size_t i = 0; i < appliedGains.size(); ++i)
        {
            float frame[2] = {};
            for (size_t k = 0; k < expected.size(); ++k)
                frame[k] = expected[k][i];
            appliedGains[i] = reference.processFrame (frame);
            for (size_t k = 0; k < expected.size(); ++k)
                expected[k][i] = frame[k];
        }

        auto limiter = preparedLimiter (c.sampleRate, c.numChannels());
        double largestReadingDifference = 0.0;
        const auto output = runInBlocks (c.input, c.blockSize, [&] (juce::AudioBuffer<float>& block, int start)
        {
            limiter.process (block);
            const auto first = appliedGains.begin() + start;
            const float smallest = *std::min_element (first, first + block.getNumSamples());
            const double expectedGrDb = smallest > 0.0f ? std::clamp (-20.0 * std::log10 (smallest), 0.0, 120.0) : 120.0;
            largestReadingDifference = std::max (largestReadingDifference, std::abs (limiter.getGrDb() - expectedGrDb));
        });
        EXPECT_LE (largestDifference (output, expected), sameOutputTolerance) << c.describe();
        EXPECT_LE (largestReadingDifference, sameReadingToleranceDb) << c.describe();
    });
}

// A level held under a -1 dB ceiling long enough for the gain and its release
// to settle (some twenty release time constants, down to the last rounding
// step), then the ceiling raised to 0 dB above it: the held needs still in the
// ring keep the gain until they leave, and only then does it recover, in
// whatever blocks the audio comes.
TEST (OutputLimiter, ARaisedCeilingReleasesASettledGainAsInSingleSamples)
{
    const std::vector<float> held (40 * 4096, 0.95f);
    const std::vector<float> after (20000, 0.95f);
    const auto run = [&] (int blockSize)
    {
        auto limiter = preparedLimiter();
        processInBlocks (limiter, { held }, blockSize);
        limiter.setCeilingDb (0.0f);
        return processInBlocks (limiter, { after }, blockSize)[0];
    };

    const auto sampleBySample = run (1);
    EXPECT_LT (sampleBySample.front(), 0.9f) << "still limited while the held needs leave";
    EXPECT_GT (sampleBySample.back(), 0.94f) << "recovered";
    for (const int blockSize : { 64, 512, 4096 })
        EXPECT_EQ (run (blockSize), sampleBySample) << "blocks of " << blockSize;
}

TEST (LookaheadGainRing, AttackSearchEqualsTheFullScan)
{
    std::mt19937 generator (3);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (int trial = 0; trial < 3000; ++trial)
    {
        const int size = 1 + static_cast<int> (generator() % 600);
        LookaheadGainRing ring;
        ring.prepare (size);

        // Coarse steps give ties; a few slots far below make steep lines.
        const bool coarse = trial % 2 == 0;
        std::vector<float> needs (static_cast<size_t> (size));
        for (int p = 0; p < size; ++p)
        {
            float need = unit (generator) < 0.3f ? 1.0f : 0.5f + 0.5f * unit (generator);
            if (coarse)
                need = std::round (need * 16.0f) / 16.0f;
            if (unit (generator) < 0.01f)
                need *= 0.2f;
            needs[static_cast<size_t> (p)] = need;
            ring.write (p, need);
        }

        const int newest = static_cast<int> (generator() % static_cast<unsigned> (size));
        const float gain = unit (generator) < 0.2f ? needs[static_cast<size_t> (newest)] : 0.4f + 0.6f * unit (generator);

        float expected = 1.0f;
        float smallest = needs[0];
        for (int j = 1; j <= size; ++j)
        {
            const float v = needs[static_cast<size_t> ((newest + j) % size)];
            smallest = std::min (smallest, v);
            if (v < gain)
                expected = std::min (expected, std::max (gain + (v - gain) / static_cast<float> (j), v));
        }

        ASSERT_EQ (ring.attackGain (gain, newest), expected) << "trial " << trial;
        ASSERT_EQ (ring.smallest(), smallest) << "trial " << trial;
    }
}
