#include "engine/dsp/LookaheadGainRing.h"

#include <algorithm>
#include <array>
#include <limits>

namespace
{
    // Padding leaves beyond the ring never bind.
    constexpr float noNeed = std::numeric_limits<float>::infinity();

    // The attack ramp exactly as the limiter's rule writes it. Every rounding
    // step is monotonic, so a node's smallest need at its nearest step bounds
    // the ramp of each of its slots from below.
    float ramp (float currentGain, float need, int step) noexcept
    {
        return currentGain + (need - currentGain) / static_cast<float> (step);
    }
}

void LookaheadGainRing::prepare (int newSize)
{
    slots = std::max (1, newSize);
    leafCount = 1;
    while (leafCount < slots)
        leafCount *= 2;
    tree.assign (static_cast<size_t> (2 * leafCount), noNeed);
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
    int index = leafCount + position;
    node (index) = neededGain;
    for (index /= 2; index >= 1; index /= 2)
    {
        // Ancestors of an unchanged minimum are unchanged too.
        const float smaller = std::min (node (2 * index), node (2 * index + 1));
        if (smaller == node (index))
            break;
        node (index) = smaller;
    }
}

int LookaheadGainRing::nearestStep (int first, int span, int newest) const noexcept
{
    if (first > newest)
        return first - newest;

    const int lastReal = std::min (first + span, slots) - 1;
    return lastReal > newest ? 1 : first - newest + slots;
}

float LookaheadGainRing::attackGain (float currentGain, int newest) const noexcept
{
    float best = 1.0f;
    if (smallest() >= currentGain)
        return best;

    struct Node
    {
        int index;
        int first;
        int span;
        float bound;
    };

    // Depth-first, the child with the lower bound first; a node is dropped when
    // no slot in it needs less than the current gain or its bound cannot beat
    // the best found so far.
    std::array<Node, 64> stack {};
    std::size_t top = 0;
    stack[top++] = { 1, 0, leafCount, 0.0f };

    while (top > 0)
    {
        const Node current = stack[--top];
        if (current.bound >= best)
            continue;

        if (current.span == 1)
        {
            const float need = node (current.index);
            best = std::min (best, std::max (ramp (currentGain, need, nearestStep (current.first, 1, newest)), need));
            continue;
        }

        const int half = current.span / 2;
        Node children[2] = { { 2 * current.index, current.first, half, noNeed },
                             { 2 * current.index + 1, current.first + half, half, noNeed } };
        for (auto& child : children)
        {
            const float need = node (child.index);
            if (need < currentGain)
                child.bound = ramp (currentGain, need, nearestStep (child.first, child.span, newest));
        }

        if (children[0].bound > children[1].bound)
            std::swap (children[0], children[1]);
        for (const auto& child : { children[1], children[0] })
            if (child.bound < best)
                stack[top++] = child;
    }

    return best;
}
