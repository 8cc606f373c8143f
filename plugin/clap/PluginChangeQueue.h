#pragma once

#include <juce_core/juce_core.h>

#include <array>

// Parameter changes the plug-in makes itself (its editor, presets, level
// modes, a learned profile), on their way to the host as output events.
// Any thread but the audio thread may push; the producers serialise among
// themselves on a spin lock. One consumer at a time (process, or flush) takes
// them without any lock.
class PluginChangeQueue
{
public:
    enum class Kind : std::uint8_t { gestureBegin, value, gestureEnd };

    struct Change
    {
        Kind kind = Kind::value;
        int parameterIndex = 0;
        double plainValue = 0.0;
    };

    // False when the queue is full and the change was dropped.
    bool push (const Change& change) noexcept;

    // Hands the changes in order to send (which returns false when the host
    // takes no more); those not taken stay for the next call.
    template <typename SendFunction>
    void drain (SendFunction&& send) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);

        int taken = 0;
        while (taken < size1 + size2)
        {
            const int slot = taken < size1 ? start1 + taken : start2 + taken - size1;
            if (! send (changes[static_cast<size_t> (slot)]))
                break;
            ++taken;
        }

        fifo.finishedRead (taken);
    }

private:
    // Room for a full preset load (a gesture around every parameter) many times over.
    static constexpr int capacity = 2048;

    juce::AbstractFifo fifo { capacity };
    std::array<Change, capacity> changes {};
    juce::SpinLock producerLock;
};
