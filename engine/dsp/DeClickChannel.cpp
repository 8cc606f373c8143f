#include "engine/dsp/DeClickChannel.h"

#include <algorithm>

namespace
{
    // The positions count samples on from start in a ring, as at most two
    // runs split where it wraps: run (ring position, offset into the count,
    // length).
    template <typename Run>
    void forEachRingRun (int start, int count, Run&& run) noexcept
    {
        const int first = std::min (count, DeClickChannel::ringLength - start);
        run (static_cast<size_t> (start), static_cast<size_t> (0), static_cast<size_t> (first));
        if (first < count)
            run (static_cast<size_t> (0), static_cast<size_t> (first), static_cast<size_t> (count - first));
    }
}

void DeClickChannel::allocate()
{
    dryRing.assign (static_cast<size_t> (ringLength), 0.0f);
    olaRing.assign (static_cast<size_t> (ringLength), 0.0f);
}

void DeClickChannel::reset() noexcept
{
    std::fill (dryRing.begin(), dryRing.end(), 0.0f);
    std::fill (olaRing.begin(), olaRing.end(), 0.0f);
    frame.fill (0.0f);
    fifo.fill (0.0f);
    slots.fill (Spectrum {});
    dryWrite = 0;
    dryRead = ringLength - delaySamples;
    olaWrite = 0;
    wetRead = wetReadStart;
    fifoCount = 0;
    slotIndex = 0;
    framesFilled = 0;
    cooldown = 0;
    enableMix = 1.0f;
}

void DeClickChannel::appendHop() noexcept
{
    std::copy (frame.begin() + hopLength, frame.end(), frame.begin());
    std::copy (fifo.begin(), fifo.end(), frame.end() - hopLength);
}

// The dry read trails the write by far more than a hop, so the samples
// written here are never among those read.
void DeClickChannel::exchange (const float* input, float* dry, float* wet, int count) noexcept
{
    std::copy_n (input, count, fifo.begin() + fifoCount);
    forEachRingRun (dryWrite, count, [&] (size_t at, size_t from, size_t length)
    {
        std::copy_n (input + from, length, dryRing.begin() + static_cast<std::ptrdiff_t> (at));
    });
    forEachRingRun (dryRead, count, [&] (size_t at, size_t from, size_t length)
    {
        std::copy_n (dryRing.data() + at, length, dry + from);
    });
    forEachRingRun (wetRead, count, [&] (size_t at, size_t from, size_t length)
    {
        std::copy_n (olaRing.data() + at, length, wet + from);
        std::fill_n (olaRing.data() + at, length, 0.0f);
    });

    dryWrite = (dryWrite + count) & ringMask;
    dryRead = (dryRead + count) & ringMask;
    wetRead = (wetRead + count) & ringMask;
    fifoCount += count;
}
