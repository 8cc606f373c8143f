#include "engine/dsp/LookaheadGainRing.h"
#include "engine/dsp/VectorClones.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
    // Padding leaves beyond the ring never bind.
    constexpr float noNeed = std::numeric_limits<float>::infinity();

    // Eight floats side by side: in the AVX2 clone each operation is one
    // instruction, otherwise two SSE2 ones; every lane computes exactly what
    // the same scalar expression computes.
    using EightFloats = float __attribute__ ((vector_size (32)));
    constexpr int eight = 8;

    // min (best, max (ramp, need)) over the needs below currentGain, with
    // ramp = currentGain + (need - currentGain) / step as the limiter's rule
    // writes it; the order of a minimum does not change its value. A group of
    // eight whose smallest need (blockMins) is not below currentGain is skipped.
    TAMSIO_VECTOR_CLONES
    float lowestReach (const float* needs, const float* steps, const float* blockMins, int count, float currentGain, float best) noexcept
    {
        int s = 0;
        if (count >= eight)
        {
            EightFloats lanes = EightFloats {} + best;
            for (; s + eight <= count; s += eight)
            {
                if (blockMins[s / eight] >= currentGain)
                    continue;
                EightFloats need, step;
                std::memcpy (&need, needs + s, sizeof need);
                std::memcpy (&step, steps + s, sizeof step);
                const EightFloats ramp = currentGain + (need - currentGain) / step;
                const EightFloats reach = ramp < need ? need : ramp;
                lanes = (need < currentGain) & (reach < lanes) ? reach : lanes;
            }
            for (int lane = 0; lane < eight; ++lane)
                best = std::min (best, lanes[lane]);
        }

        for (; s < count; ++s)
            if (needs[s] < currentGain)
                best = std::min (best, std::max (currentGain + (needs[s] - currentGain) / steps[s], needs[s]));
        return best;
    }
}

void LookaheadGainRing::prepare (int newSize)
{
    slots = std::max (1, newSize);
    leafCount = 1;
    while (leafCount < slots)
        leafCount *= 2;
    tree.assign (static_cast<size_t> (2 * leafCount), noNeed);
    stepCycle.resize (static_cast<size_t> (leafCount + slots));
    for (size_t m = 0; m < stepCycle.size(); ++m)
        stepCycle[m] = static_cast<float> (static_cast<int> (m) % slots + 1);
    reset();
}

void LookaheadGainRing::reset() noexcept
{
    std::fill (tree.begin(), tree.end(), noNeed);
    std::fill (tree.begin() + leafCount, tree.begin() + leafCount + slots, 1.0f);
    for (int index = leafCount - 1; index >= 1; --index)
        node (index) = std::min (node (2 * index), node (2 * index + 1));
}

void LookaheadGainRing::write (int position, float neededGain) noexcept
{
    auto index = static_cast<std::size_t> (leafCount + position);
    if (tree[index] == neededGain)
        return;

    // Every ancestor is recomputed, the minimum carried up beside each
    // sibling: a fixed number of steps costs less than the mispredicted stop
    // where a minimum stays.
    tree[index] = neededGain;
    float below = neededGain;
    for (; index > 1; index /= 2)
    {
        below = std::min (below, tree[index ^ 1]);
        tree[index / 2] = below;
    }
}

float LookaheadGainRing::steepestLine (float currentGain, int newest) const noexcept
{
    // The tree's nodes over groups of eight leaves are those from leafCount / 8 on.
    return lowestReach (tree.data() + leafCount, stepCycle.data() + (slots - newest - 1), tree.data() + leafCount / eight, leafCount, currentGain, 1.0f);
}
