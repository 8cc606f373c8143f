/*
 * Measures loudness as raw mean-square powers: a fast-moving mono power, a K-weighted power and an
 * estimate of the background level. Each frame passes through process, which smooths the first two
 * sample by sample and adds the mono energy to a 50 ms block. A full block goes to closeBlock,
 * which files it in a ring of 120 and reads the floor from the sorted ring. All state carries over
 * between calls, so the way a signal is cut into buffers does not change the readings.
 */
#pragma once

#include "engine/dsp/CorrelatedMono.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace testing_support
{
    // The loudness meter as first written, one frame and one channel at a
    // time: the yardstick its faster form must match.
    class ReferenceLoudnessMeter
    {
    public:
        explicit ReferenceLoudnessMeter (double sampleRate)
        {
            // A rate of 8000 or less, or one that is not a number, fails this comparison and falls
            // back to 48000, so the divisions below stay finite.
            const double fs = sampleRate > 8000.0 ? sampleRate : 48000.0;
            shortCoef = 1.0 - std::exp (-1.0 / (0.3 * fs));
            kCoef = 1.0 - std::exp (-1.0 / (0.4 * fs));
            blockLength = std::max (1, static_cast<int> (std::round (fs * 0.05)));

            // The tangent is the bilinear transform's pre-warping, which is why both filters are
            // worked out anew for each rate. Every coefficient is divided by its stage's a0, so
            // Stage needs no a0 of its own.
            const double k1 = std::tan (5284.078578647628 / fs);
            const double vh = std::pow (10.0, 0.19999219269866736);
            const double vb = std::pow (vh, 0.4996667741545416);
            const double q1 = 0.7071752369554196;
            const double shelfA0 = 1.0 + k1 / q1 + k1 * k1;
            shelf = { (vh + vb * k1 / q1 + k1 * k1) / shelfA0, 2.0 * (k1 * k1 - vh) / shelfA0,
                      (vh - vb * k1 / q1 + k1 * k1) / shelfA0, 2.0 * (k1 * k1 - 1.0) / shelfA0, (1.0 - k1 / q1 + k1 * k1) / shelfA0 };

            const double k2 = std::tan (119.8061151453059 / fs);
            const double q2 = 0.5003270373238773;
            const double highPassA0 = 1.0 + k2 / q2 + k2 * k2;
            highPass = { 1.0 / highPassA0, -2.0 / highPassA0, 1.0 / highPassA0,
                         2.0 * (k2 * k2 - 1.0) / highPassA0, (1.0 - k2 / q2 + k2 * k2) / highPassA0 };
        }

        void process (const juce::AudioBuffer<float>& buffer)
        {
            const int numChannels = std::min (buffer.getNumChannels(), 32);
            std::array<double, 32> frame {};
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                for (int c = 0; c < numChannels; ++c)
                    frame[static_cast<size_t> (c)] = buffer.getSample (c, i);
                // The mono value is rounded to float before it is squared as a double; that
                // rounding is part of the result.
                const double mono = static_cast<float> (CorrelatedMono::value (frame.data(), numChannels));
                shortPower += (mono * mono - shortPower) * shortCoef;

                double weightedSum = 0.0;
                for (int c = 0; c < numChannels; ++c)
                {
                    // Each channel owns two neighbouring states, 2c for the shelf and 2c + 1 for
                    // the high-pass, so 32 channels fill the 64 exactly.
                    const double y = highPass.run (shelf.run (frame[static_cast<size_t> (c)], states[static_cast<size_t> (2 * c)]),
                                                   states[static_cast<size_t> (2 * c + 1)]);
                    weightedSum += y * y;
                }
                kPower += (weightedSum - kPower) * kCoef;

                blockSum += mono * mono;
                if (++blockCount == blockLength)
                    closeBlock();
            }
        }

        double shortPower = 0.0;
        double kPower = 0.0;
        double floorPower = 1.0e-6;

    private:
        struct State
        {
            double z1 = 0.0, z2 = 0.0;
        };

        struct Stage
        {
            double b0, b1, b2, a1, a2;

            double run (double x, State& s) const
            {
                const double y = b0 * x + s.z1;
                // z1 takes the old z2, so it has to be updated before z2 is overwritten.
                s.z1 = b1 * x - a1 * y + s.z2;
                s.z2 = b2 * x - a2 * y;
                return y;
            }
        };

        void closeBlock()
        {
            const double meanSquare = blockSum / blockLength;
            // Cleared before the silence check, so a skipped block leaves nothing behind for the
            // next one.
            blockSum = 0.0;
            blockCount = 0;
            if (meanSquare < 3.16e-10)
                return;

            blockPowers[static_cast<size_t> (ringIndex)] = static_cast<float> (meanSquare);
            ringIndex = (ringIndex + 1) % 120;
            // The count stops at 120, while the ring goes on overwriting its oldest block. Until
            // four blocks are in, floorPower keeps its starting value.
            if (ringCount < 120 && ++ringCount < 4)
                return;

            // Sorting a copy keeps the ring in time order. Only the filled part is sorted, as the
            // unused zeros would drag the floor down.
            auto sorted = blockPowers;
            std::sort (sorted.begin(), sorted.begin() + ringCount);
            // The 15th percentile by rounded rank: 4 blocks give 0.45, so index 0, the quietest;
            // 120 blocks give 17.85, so index 18.
            const int index = std::clamp (static_cast<int> (std::round (static_cast<float> (ringCount - 1) * 0.15f)), 0, ringCount - 1);
            floorPower = sorted[static_cast<size_t> (index)];
        }

        double shortCoef = 0.0, kCoef = 0.0;
        Stage shelf {}, highPass {};
        std::array<State, 64> states {};
        std::array<float, 120> blockPowers {};
        int ringIndex = 0, ringCount = 0;
        int blockLength = 2400, blockCount = 0;
        double blockSum = 0.0;
    };
}
