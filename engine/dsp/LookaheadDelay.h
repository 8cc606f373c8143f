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

    // count steps of exchange at once without the crossfade: the frames
    // leaving go to leaving (channel k's at leaving + k * leavingStride) and
    // samples start .. start + count - 1 of channels take their places, as
    // count calls of exchange would leave the delay. The caller writes the
    // output from the leaving frames.
    void exchangeRun (const float* const* channels, int numActive, int start, int count, float* leaving, int leavingStride) noexcept
    {
        const int fromDelay = std::min (count, length);
        for (int k = 0; k < numActive; ++k)
        {
            float* out = leaving + static_cast<std::ptrdiff_t> (k) * leavingStride;
            const float* in = channels[k] + start;
            forEachSlot (0, fromDelay, [&] (int i, float* frame) { out[i] = frame[k]; });
            std::copy (in, in + count - fromDelay, out + fromDelay);
            forEachSlot (count - fromDelay, count, [&] (int i, float* frame) { frame[k] = in[i]; });
        }
        position = (position + count) % length;
    }

private:
    // visit (i, frame) for steps first .. last - 1 from now, each with the
    // frame its slot holds, the ring walked in unbroken stretches.
    template <typename Visit>
    void forEachSlot (int first, int last, Visit&& visit) noexcept
    {
        int slot = (position + first) % length;
        for (int i = first; i < last;)
        {
            const int n = std::min (last - i, length - slot);
            float* frame = ring.data() + static_cast<std::size_t> (slot) * static_cast<std::size_t> (numChannels);
            for (const int end = i + n; i < end; ++i, frame += numChannels)
                visit (i, frame);
            slot = 0;
        }
    }

    int length = 1;
    int numChannels = 2;
    int position = 0;
    std::vector<float> ring = std::vector<float> (2, 0.0f); // one frame until prepared
};
