#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The delay line of a lookahead module: `length` frames of every prepared
// channel. Each step the frame that entered `length` steps ago leaves and the
// current one takes its place; the leaving frame goes out crossfaded between
// itself (dry) and itself times the module's gain, so switching the module
// off keeps the timing.
class LookaheadDelay
{
public:
    void prepare (int newLength, int newNumChannels)
    {
        length = std::max (1, newLength);
        numChannels = std::max (1, newNumChannels);
        ring.assign (static_cast<std::size_t> (length) * static_cast<std::size_t> (numChannels), 0.0f);
        position = 0;
    }

    void clear() noexcept
    {
        std::fill (ring.begin(), ring.end(), 0.0f);
        position = 0;
    }

    int getLength() const noexcept { return length; }
    int getPosition() const noexcept { return position; } // slot of the frame leaving in this step

    // The frame leaving in this step, one sample per prepared channel.
    const float* leaving() const noexcept { return ring.data() + static_cast<std::size_t> (position) * static_cast<std::size_t> (numChannels); }

    // Sample i of channels 0 .. numActive - 1 enters; the leaving frame is
    // written there as d + (g d - d) x mix; then the delay steps on.
    void exchange (float* const* channels, int numActive, int i, float g, float mix) noexcept
    {
        float* frame = ring.data() + static_cast<std::size_t> (position) * static_cast<std::size_t> (numChannels);
        for (int k = 0; k < numActive; ++k)
        {
            const float d = frame[k];
            frame[k] = channels[k][i];
            channels[k][i] = d + (g * d - d) * mix;
        }
        if (++position == length)
            position = 0;
    }

private:
    int length = 1;
    int numChannels = 2;
    int position = 0;
    std::vector<float> ring = std::vector<float> (2, 0.0f); // one frame until prepared
};
