#pragma once

#include <algorithm>
#include <cmath>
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

    // The largest magnitude over channels 0 .. numActive - 1 of each frame
    // that leaves in the next count steps, if samples start .. start + count - 1
    // of channels enter in them: the delay's frames first, then the entering
    // ones delayed.
    void leavingPeaks (const float* const* channels, int numActive, int start, int count, float* peaks) const noexcept
    {
        std::fill_n (peaks, count, 0.0f);
        const int fromRing = std::min (count, length);
        for (int k = 0; k < numActive; ++k)
        {
            int slot = position;
            for (int i = 0; i < fromRing; ++i)
            {
                peaks[i] = std::max (peaks[i], std::abs (ring[index (slot, k)]));
                if (++slot == length)
                    slot = 0;
            }
            for (int i = fromRing; i < count; ++i)
                peaks[i] = std::max (peaks[i], std::abs (channels[k][start + i - length]));
        }
    }

    // count steps of exchange at once, step i with gains[i] and mixes[i]:
    // each channel on its own, which changes nothing as channels never mix.
    void exchangeRun (float* const* channels, int numActive, int start, int count, const float* gains, const float* mixes) noexcept
    {
        for (int k = 0; k < numActive; ++k)
        {
            float* x = channels[k] + start;
            int slot = position;
            for (int i = 0; i < count; ++i)
            {
                float& kept = ring[index (slot, k)];
                const float d = kept;
                kept = x[i];
                x[i] = d + (gains[i] * d - d) * mixes[i];
                if (++slot == length)
                    slot = 0;
            }
        }
        position = (position + count) % length;
    }

private:
    std::size_t index (int slot, int channel) const noexcept
    {
        return static_cast<std::size_t> (slot) * static_cast<std::size_t> (numChannels) + static_cast<std::size_t> (channel);
    }

    int length = 1;
    int numChannels = 2;
    int position = 0;
    std::vector<float> ring = std::vector<float> (2, 0.0f); // one frame until prepared
};
