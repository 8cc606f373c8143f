#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace testing_support
{
    // The output limiter's rule written out plainly, every scan over the whole
    // gain ring: the yardstick the engine's limiter must match sample for sample.
    class ReferenceOutputLimiter
    {
    public:
        ReferenceOutputLimiter (double sampleRate, int numChannels, int speed, float ceilingDb)
            : channels (numChannels),
              lookahead (std::max (2, static_cast<int> (std::round (2.5f * 0.001 * sampleRate)))),
              ceilingLinear (static_cast<float> (std::pow (10.0, 0.05 * ceilingDb))),
              delayRing (static_cast<size_t> (lookahead * numChannels), 0.0f),
              gainRing (static_cast<size_t> (lookahead), 1.0f),
              history (static_cast<size_t> (numChannels))
        {
            const double times[3][2] = { { 0.035, 0.14 }, { 0.018, 0.065 }, { 0.065, 0.26 } };
            attackCoef = static_cast<float> (std::exp (-1.0 / (times[speed][0] * sampleRate)));
            releaseCoef = static_cast<float> (std::exp (-1.0 / (times[speed][1] * sampleRate)));
        }

        // One frame in place; returns the applied gain.
        float processFrame (float* frame)
        {
            const int L = lookahead;
            float peak = 0.0f;
            for (int k = 0; k < channels; ++k)
                peak = std::max (peak, truePeak (history[static_cast<size_t> (k)], frame[k]));
            const float need = peak > ceilingLinear && peak > 0.0f ? ceilingLinear / peak : 1.0f;

            std::array<float, 8> delayed {};
            for (int k = 0; k < channels; ++k)
            {
                delayed[static_cast<size_t> (k)] = delayRing[static_cast<size_t> (delayIndex * channels + k)];
                delayRing[static_cast<size_t> (delayIndex * channels + k)] = frame[k];
            }
            gainRing[static_cast<size_t> (delayIndex)] = need;

            float attack = 1.0f;
            for (int j = 1; j <= L; ++j)
            {
                const float v = gainRing[static_cast<size_t> ((delayIndex + j) % L)];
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
                releaseGain = z + (releaseGain - z) * releaseCoef;
                const float a = z + (gain - z) * attackCoef;
                gain = std::min (std::max (releaseGain, gain), a);
            }

            float largest = 0.0f;
            for (int k = 0; k < channels; ++k)
                largest = std::max (largest, std::abs (delayed[static_cast<size_t> (k)]));
            const float g = largest * gain > ceilingLinear && largest > 0.0f ? ceilingLinear / largest : gain;

            for (int k = 0; k < channels; ++k)
            {
                const float d = delayed[static_cast<size_t> (k)];
                frame[k] = d + (g * d - d) * mix;
            }
            delayIndex = (delayIndex + 1) % L;
            return g;
        }

        int getLookahead() const { return lookahead; }

    private:
        static float truePeak (std::array<float, 4>& h, float x)
        {
            h = { h[1], h[2], h[3], x };
            float p = std::max ({ std::abs (h[3]), std::abs (h[2]), std::abs (h[1]) });
            for (const float t : { 0.25f, 0.5f, 0.75f })
                p = std::max (p, std::abs (0.5f * (2.0f * h[1] + (h[2] - h[0]) * t + (2.0f * h[0] - 5.0f * h[1] + 4.0f * h[2] - h[3]) * t * t
                                                  + (-h[0] + 3.0f * h[1] - 3.0f * h[2] + h[3]) * t * t * t)));
            return p;
        }

        int channels;
        int lookahead;
        float ceilingLinear;
        float attackCoef = 0.0f;
        float releaseCoef = 0.0f;
        std::vector<float> delayRing;
        std::vector<float> gainRing;
        std::vector<std::array<float, 4>> history;
        int delayIndex = 0;
        float gain = 1.0f;
        float releaseGain = 1.0f;
        const float mix = 1.0f; // always on
    };
}
