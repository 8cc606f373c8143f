#pragma once

#include <cstddef>
#include <vector>

// The gains the limiter's lookahead still has to reach, one slot per frame in
// its delay, over a tree of minima. Slot (newest + j) mod size leaves the delay
// j steps from now (j = 1 .. size, the newest slot last). The tree answers the
// smallest need at once and lets the attack search skip every part of the ring
// that provably cannot bind, so its result is exactly that of a full scan.
class LookaheadGainRing
{
public:
    void prepare (int newSize); // every slot 1
    void reset() noexcept;      // every slot 1

    void write (int position, float neededGain) noexcept;

    int size() const noexcept { return slots; }
    float smallest() const noexcept { return node (1); }

    // The largest gain, at most 1, from which a straight line starting at
    // currentGain still reaches every need below currentGain by the step it
    // leaves: the minimum over those slots of max(ramp, need), where ramp =
    // currentGain + (need - currentGain) / j.
    float attackGain (float currentGain, int newest) const noexcept;

private:
    int nearestStep (int first, int span, int newest) const noexcept;
    float node (int index) const noexcept { return tree[static_cast<std::size_t> (index)]; }
    float& node (int index) noexcept { return tree[static_cast<std::size_t> (index)]; }

    int slots = 0;
    int leafCount = 1;
    std::vector<float> tree = std::vector<float> (2, 1.0f);
};
