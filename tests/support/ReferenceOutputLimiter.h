/*
 * Holds a signal under a ceiling by delaying it and lowering the gain before a peak leaves the
 * delay. For each frame, processFrame estimates the true peak, stores the gain it needs in a ring,
 * moves the current gain along a ramp or a release, and applies it to the frame leaving the delay.
 * The two rings differ in length by the peak detector's delay, which keeps needs and frames lined
 * up. Frames must arrive in order, as everything carries over from one call to the next.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace testing_support
{
    // The output limiter's rule written out plainly, every scan over the whole
    // gain ring and the true peak as BS.1770's 4x interpolator convolves it:
    // the yardstick the engine's limiter must match sample for sample.
    class ReferenceOutputLimiter
    {
    public:
        // speed picks a row of the time table and must be 0, 1 or 2. numChannels may be at most 8,
        // the size of the frame buffer in processFrame.
        ReferenceOutputLimiter (double sampleRate, int numChannels, int speed, float ceilingDb)
            : channels (numChannels),
              lookahead (std::max (8, static_cast<int> (std::round (2.5f * 0.001 * sampleRate)))),
              ceilingLinear (static_cast<float> (std::pow (10.0, 0.05 * ceilingDb))),
              delayRing (static_cast<size_t> (lookahead * numChannels), 0.0f),
              gainRing (static_cast<size_t> (lookahead - detectorDelay), 1.0f),
              history (static_cast<size_t> (numChannels), std::vector<float> (12, 0.0f))
        {
            const double times[3][2] = { { 0.035, 0.14 }, { 0.018, 0.065 }, { 0.065, 0.26 } };
            attackCoef = static_cast<float> (std::exp (-1.0 / (times[speed][0] * sampleRate)));
            releaseCoef = static_cast<float> (std::exp (-1.0 / (times[speed][1] * sampleRate)));
        }

        // One frame in place; returns the applied gain.
        float processFrame (float* frame)
        {
            const int L = lookahead;
            const int N = static_cast<int> (gainRing.size());
            float stretch = 0.0f;
            for (int k = 0; k < channels; ++k)
                stretch = std::max (stretch, stretchPeak (history[static_cast<size_t> (k)], frame[k]));
            // A frame needs the gain of the stretches on both sides of it.
            const float peak = std::max (stretch, previousStretch);
            // The current stretch runs from 6 samples back to 5, the previous one from 7 to 6.
            // Their maximum therefore belongs to the frame 6 back, which touches both.
            previousStretch = stretch;
            // With a ceiling of 1.0, a peak of 2.0 needs a gain of 0.5.
            const float need = peak > ceilingLinear && peak > 0.0f ? ceilingLinear / peak : 1.0f;

            std::array<float, 8> delayed {};
            for (int k = 0; k < channels; ++k)
            {
                delayed[static_cast<size_t> (k)] = delayRing[static_cast<size_t> (delayIndex * channels + k)];
                delayRing[static_cast<size_t> (delayIndex * channels + k)] = frame[k];
            }
            // Written before the scan, so the new need is seen at j = N. It replaces the need of
            // the very frame that was just read from the delay.
            gainRing[static_cast<size_t> (needIndex)] = need;

            float attack = 1.0f;
            for (int j = 1; j <= N; ++j)
            {
                // The need at distance j belongs to the frame that leaves in j calls. A straight
                // ramp covers 1/j of the way now, and the steepest ramp wins. From gain 1.0 to a
                // need of 0.5 at j = 114, each call lowers the gain by about 0.0044, arriving one
                // call before the frame leaves.
                const float v = gainRing[static_cast<size_t> ((needIndex + j) % N)];
                if (v < gain)
                    attack = std::min (attack, std::max (gain + (v - gain) / static_cast<float> (j), v));
            }
            if (attack < gain)
            {
                gain = attack;
            }
            else
            {
                float z = 1.0f;
                for (const float v : gainRing)
                    z = std::min (z, v);
                // releaseGain moves only here, not during an attack. After a brief peak it is
                // still high, so the gain recovers at the faster rate of a; a long reduction pulls
                // it down, and recovery then follows the slower release time.
                releaseGain = z + (releaseGain - z) * releaseCoef;
                const float a = z + (gain - z) * attackCoef;
                gain = std::min (std::max (releaseGain, gain), a);
            }

            float largest = 0.0f;
            for (int k = 0; k < channels; ++k)
                largest = std::max (largest, std::abs (delayed[static_cast<size_t> (k)]));
            // The leaving frame's own need is no longer in the ring, so a release may already have
            // raised the gain. This caps its sample values at the ceiling.
            const float g = largest * gain > ceilingLinear && largest > 0.0f ? ceilingLinear / largest : gain;

            for (int k = 0; k < channels; ++k)
            {
                const float d = delayed[static_cast<size_t> (k)];
                // Kept in this form because in float it can round differently from a plain g * d.
                frame[k] = d + (g * d - d) * mix;
            }
            delayIndex = (delayIndex + 1) % L;
            needIndex = (needIndex + 1) % N;
            return g;
        }

        int getLookahead() const { return lookahead; }

    private:
        // Each of the interpolator's four phases over the newest twelve
        // samples (newest first); the largest of the samples 6 and 5 back and
        // the four points between them.
        static float stretchPeak (std::vector<float>& h, float x)
        {
            // The first phase weighs h[6] most and the last h[5], so the four points run from the
            // older sample to the newer one. The last two phases are the first two reversed.
            static const double phases[4][12] = {
                { 0.0017089843750, 0.0109863281250, -0.0196533203125, 0.0332031250000, -0.0594482421875, 0.1373291015625,
                  0.9721679687500, -0.1022949218750, 0.0476074218750, -0.0266113281250, 0.0148925781250, -0.0083007812500 },
                { -0.0291748046875, 0.0292968750000, -0.0517578125000, 0.0891113281250, -0.1665039062500, 0.4650878906250,
                  0.7797851562500, -0.2003173828125, 0.1015625000000, -0.0582275390625, 0.0330810546875, -0.0189208984375 },
                { -0.0189208984375, 0.0330810546875, -0.0582275390625, 0.1015625000000, -0.2003173828125, 0.7797851562500,
                  0.4650878906250, -0.1665039062500, 0.0891113281250, -0.0517578125000, 0.0292968750000, -0.0291748046875 },
                { -0.0083007812500, 0.0148925781250, -0.0266113281250, 0.0476074218750, -0.1022949218750, 0.9721679687500,
                  0.1373291015625, -0.0594482421875, 0.0332031250000, -0.0196533203125, 0.0109863281250, 0.0017089843750 },
            };
            h.insert (h.begin(), x); // newest first
            h.pop_back();
            float p = std::max (std::abs (h[6]), std::abs (h[5]));
            for (const auto& phase : phases)
            {
                float y = 0.0f;
                for (size_t k = 0; k < 12; ++k)
                    y += static_cast<float> (phase[k]) * h[k];
                p = std::max (p, std::abs (y));
            }
            return p;
        }

        static constexpr int detectorDelay = 6;

        int channels;
        // Must stay declared before the rings, whose sizes are computed from it during
        // construction.
        int lookahead;
        float ceilingLinear;
        float attackCoef = 0.0f;
        float releaseCoef = 0.0f;
        std::vector<float> delayRing;
        std::vector<float> gainRing;
        std::vector<std::vector<float>> history;
        float previousStretch = 0.0f;
        int delayIndex = 0;
        int needIndex = 0;
        float gain = 1.0f;
        float releaseGain = 1.0f;
        const float mix = 1.0f; // always on
    };
}
