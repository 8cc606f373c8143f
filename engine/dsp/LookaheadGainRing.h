#pragma once

#include <cstddef>
#include <vector>

// The gains the limiter's lookahead still has to reach, one slot per frame in
// its delay, under a tree of minima. Slot (newest + j) mod size leaves the delay
// j steps from now (j = 1 .. size, the newest slot last). The tree answers the
// smallest need at once, so the attack search runs only when a need lies below
// the current gain; it then scans every slot side by side, which costs less
// than a branching search and gives exactly the full scan's result.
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
    float attackGain (float currentGain, int newest) const noexcept
    {
        return smallest() >= currentGain ? 1.0f : steepestLine (currentGain, newest);
    }

private:
    float steepestLine (float currentGain, int newest) const noexcept;
    float node (int index) const noexcept { return tree[static_cast<std::size_t> (index)]; }
    float& node (int index) noexcept { return tree[static_cast<std::size_t> (index)]; }

    int slots = 0;
    int leafCount = 1;
    std::vector<float> tree = std::vector<float> (2, 1.0f);
    // stepCycle[m] = m mod size + 1, long enough that slot s's step j is
    // stepCycle[s + size - newest - 1] for every leaf s.
    std::vector<float> stepCycle = std::vector<float> (2, 1.0f);
};
