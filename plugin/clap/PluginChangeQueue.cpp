/*
 * The producer side of the queue: under the spin lock it claims one slot, fills it, then publishes
 * it.
 */
#include "PluginChangeQueue.h"

bool PluginChangeQueue::push (const Change& change) noexcept
{
    const juce::SpinLock::ScopedLockType lock (producerLock);

    int start1, size1, start2, size2;
    fifo.prepareToWrite (1, start1, size1, start2, size2);
    if (size1 + size2 == 0)
        return false;

    changes[static_cast<size_t> (size1 > 0 ? start1 : start2)] = change;
    fifo.finishedWrite (1);
    return true;
}
