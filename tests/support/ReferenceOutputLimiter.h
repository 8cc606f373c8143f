/*
 * Delays the audio by a fixed lookahead while a ring of required gains tells how far the level
 * must drop for what is coming. Each frame enters the detectors and the delay line, its required
 * gain enters the gain ring, and one smoothed gain, shared by all channels, is applied to the
 * frame leaving the delay. Frames must be passed in order, since the rings, the detectors and both
 * gain states carry over from call to call.
 */
#pragma once

#include "engine/dsp/FineTruePeakDetector.h"
#include "engine/dsp/OutputLimiter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace testing_support
{
    // The output limiter's rule written out plainly, every scan over the whole
    // gain ring and the true peak of each stretch by the engine's detector fed
    // one sample at a time: the yardstick the engine's limiter must match
    // sample for sample.
    class ReferenceOutputLimiter
    {
    public:
        // The rings are sized from lookahead, which works because it is declared before them. At
        // 48000 Hz, 2.5 ms make 120 frames; the lower limit leaves the gain ring at least two
        // entries at small rates.
        ReferenceOutputLimiter (double sampleRate, int numChannels, int speed, float ceilingDb)
            : channels (numChannels),
              lookahead (std::max (detectorDelay + 2, static_cast<int> (std::round (2.5f * 0.001 * sampleRate)))),
              ceilingLinear (static_cast<float> (std::pow (10.0, 0.05 * ceilingDb))),
              targetLinear (static_cast<float> (std::pow (10.0, 0.05 * (ceilingDb - OutputLimiter::peakMarginDb)))),
              delayRing (static_cast<size_t> (lookahead * numChannels), 0.0f),
              gainRing (static_cast<size_t> (lookahead - detectorDelay), 1.0f),
              detectors (static_cast<size_t> (numChannels))
        {
            for (auto& detector : detectors)
                detector.prepare (sampleRate);
            // Attack and release times in seconds, one row per speed, so speed must be 0, 1 or 2.
            // The first row at 48000 Hz gives an attack coefficient of exp (-1 / 1680), about
            // 0.9994.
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
            {
                float estimate = 0.0f;
                detectors[static_cast<size_t> (k)].pushBlock (&frame[k], 1, &estimate, targetLinear);
                stretch = std::max (stretch, estimate);
            }
            // A frame needs the gain of the stretches on both sides of it.
            const float peak = std::max (stretch, previousStretch);
            previousStretch = stretch;
            // A peak at twice the target needs a gain of 0.5; one at or below the target needs no
            // reduction.
            const float need = peak > targetLinear && peak > 0.0f ? targetLinear / peak : 1.0f;

            // Room for eight channels, the most a frame may have.
            std::array<float, 8> delayed {};
            for (int k = 0; k < channels; ++k)
            {
                // Read before it is overwritten: the slot still holds the frame from exactly
                // lookahead calls ago.
                delayed[static_cast<size_t> (k)] = delayRing[static_cast<size_t> (delayIndex * channels + k)];
                delayRing[static_cast<size_t> (delayIndex * channels + k)] = frame[k];
            }
            gainRing[static_cast<size_t> (needIndex)] = need;

            float attack = 1.0f;
            // Goes from the oldest entry at j = 1 to the one just written at j = N. Each lower
            // need asks for a straight ramp that reaches it in j steps, and the steepest ramp
            // wins: from a gain of 1.0, a need of 0.5 at j = 10 asks for 0.95 now. The inner
            // maximum stops rounding from carrying the ramp below the need.
            for (int j = 1; j <= N; ++j)
            {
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
                // Two curves approach the lowest need in the ring, and the gain may rise no faster
                // than either allows. After a short peak releaseGain is still high, so the faster
                // attack coefficient governs the recovery; during a long reduction it sinks
                // towards z, and the slower release then holds the gain back.
                releaseGain = z + (releaseGain - z) * releaseCoef;
                const float a = z + (gain - z) * attackCoef;
                gain = std::min (std::max (releaseGain, gain), a);
            }

            float largest = 0.0f;
            for (int k = 0; k < channels; ++k)
                largest = std::max (largest, std::abs (delayed[static_cast<size_t> (k)]));
            // Catches a delayed sample that the smoothed gain would leave above the ceiling: with
            // a largest sample of 1.2, a gain of 0.9 and a ceiling of 1.0, this frame gets 0.833.
            // The stored gain is not changed, so the next frame continues from the smooth curve.
            const float g = largest * gain > ceilingLinear && largest > 0.0f ? ceilingLinear / largest : gain;

            for (int k = 0; k < channels; ++k)
            {
                const float d = delayed[static_cast<size_t> (k)];
                // With mix at 1 this equals g * d except for rounding, which a sample-for-sample
                // comparison would notice.
                frame[k] = d + (g * d - d) * mix;
            }
            // The rings differ in length, so each needs an index that wraps on its own.
            delayIndex = (delayIndex + 1) % L;
            needIndex = (needIndex + 1) % N;
            return g;
        }

        int getLookahead() const { return lookahead; }

    private:
        static constexpr int detectorDelay = FineTruePeakDetector::delaySamples;

        int channels;
        int lookahead;
        float ceilingLinear;
        float targetLinear;
        float attackCoef = 0.0f;
        float releaseCoef = 0.0f;
        std::vector<float> delayRing;
        std::vector<float> gainRing;
        std::vector<FineTruePeakDetector> detectors;
        float previousStretch = 0.0f;
        int delayIndex = 0;
        int needIndex = 0;
        float gain = 1.0f;
        float releaseGain = 1.0f;
        const float mix = 1.0f; // always on
    };
}
