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

    // The frame leaving `steps` steps from now (0 <= steps < length).
    const float* leavingAfter (int steps) const noexcept
    {
        const int slot = position + steps < length ? position + steps : position + steps - length;
        return ring.data() + static_cast<std::size_t> (slot) * static_cast<std::size_t> (numChannels);
    }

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

    // The same as count calls of exchange, for samples first .. first + count - 1,
    // the j-th of them with gains[j] and mixes[j].
    void exchangeRun (float* const* channels, int numActive, int first, int count, const float* gains, const float* mixes) noexcept
    {
        // The ring's slots run on unbroken up to its end.
        for (int done = 0; done < count;)
        {
            const int n = std::min (count - done, length - position);
            float* frames = ring.data() + static_cast<std::size_t> (position) * static_cast<std::size_t> (numChannels);
            if (numChannels == 2 && numActive == 2)
                exchangeStereo (frames, channels[0] + first + done, channels[1] + first + done, n, gains + done, mixes + done);
            else if (numChannels == 1 && numActive == 1)
                exchangeMono (frames, channels[0] + first + done, n, gains + done, mixes + done);
            else
                for (int k = 0; k < numActive; ++k)
                    exchangeChannel (frames + k, numChannels, channels[k] + first + done, n, gains + done, mixes + done);
            position += n;
            if (position == length)
                position = 0;
            done += n;
        }
    }

private:
    static void exchangeChannel (float* slots, int stride, float* samples, int n, const float* gains, const float* mixes) noexcept
    {
        for (int j = 0; j < n; ++j)
        {
            const float d = slots[j * stride];
            slots[j * stride] = samples[j];
            samples[j] = d + (gains[j] * d - d) * mixes[j];
        }
    }

    static void exchangeMono (float* __restrict slots, float* __restrict samples, int n, const float* __restrict gains, const float* __restrict mixes) noexcept
    {
        for (int j = 0; j < n; ++j)
        {
            const float d = slots[j];
            slots[j] = samples[j];
            samples[j] = d + (gains[j] * d - d) * mixes[j];
        }
    }

    // Two interleaved channels at once, which the compiler vectorises.
    static void exchangeStereo (float* __restrict slots, float* __restrict left, float* __restrict right, int n,
                                const float* __restrict gains, const float* __restrict mixes) noexcept
    {
        for (int j = 0; j < n; ++j)
        {
            const float dLeft = slots[2 * j];
            const float dRight = slots[2 * j + 1];
            slots[2 * j] = left[j];
            slots[2 * j + 1] = right[j];
            left[j] = dLeft + (gains[j] * dLeft - dLeft) * mixes[j];
            right[j] = dRight + (gains[j] * dRight - dRight) * mixes[j];
        }
    }

    int length = 1;
    int numChannels = 2;
    int position = 0;
    std::vector<float> ring = std::vector<float> (2, 0.0f); // one frame until prepared
};
