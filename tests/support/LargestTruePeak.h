#pragma once

#include <ebur128.h>

#include <algorithm>

namespace testing_support
{
    // The largest of the channels' true peaks that libebur128 measured, linear.
    inline double largestTruePeak (ebur128_state* state, unsigned numChannels)
    {
        double truePeak = 0.0;
        for (unsigned c = 0; c < numChannels; ++c)
        {
            double channelPeak = 0.0;
            ebur128_true_peak (state, c, &channelPeak);
            truePeak = std::max (truePeak, channelPeak);
        }
        return truePeak;
    }
}
