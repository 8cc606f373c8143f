#include "engine/dsp/DeClickChannel.h"

#include <algorithm>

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
