#pragma once

#include "engine/dsp/BiquadStage.h"
#include "engine/dsp/DoublePair.h"

// Second-order sections in transposed direct form II on two lanes at once,
// with their state held in registers while a block runs: the same arithmetic
// as BiquadStage::processSample in each lane. The lanes are usually channels 0
// and 1 of one stage, but may be two different stages.
struct BiquadPair
{
    BiquadPair() noexcept = default;

    BiquadPair (double b0In, double b1In, double b2In, double a1In, double a2In, DoublePair z1In, DoublePair z2In) noexcept
        : b0 (DoublePair::broadcast (b0In)), b1 (DoublePair::broadcast (b1In)), b2 (DoublePair::broadcast (b2In)),
          a1 (DoublePair::broadcast (a1In)), a2 (DoublePair::broadcast (a2In)), z1 (z1In), z2 (z2In)
    {
    }

    // Channels 0 and 1 of a stage that holds at least two state pairs.
    explicit BiquadPair (const BiquadStage& stage) noexcept
        : BiquadPair (stage, 0, stage, 1)
    {
    }

    // Channel firstChannel of firstStage in the first lane, secondChannel of
    // secondStage in the second.
    BiquadPair (const BiquadStage& firstStage, int firstChannel, const BiquadStage& secondStage, int secondChannel) noexcept
        : z1 (DoublePair::of (firstStage.states[static_cast<size_t> (firstChannel)].z1, secondStage.states[static_cast<size_t> (secondChannel)].z1)),
          z2 (DoublePair::of (firstStage.states[static_cast<size_t> (firstChannel)].z2, secondStage.states[static_cast<size_t> (secondChannel)].z2))
    {
        takeCoefficients (firstStage, secondStage);
    }

    // After a redesign of either stage while the state runs on.
    void takeCoefficients (const BiquadStage& firstStage, const BiquadStage& secondStage) noexcept
    {
        b0 = DoublePair::of (firstStage.b0, secondStage.b0);
        b1 = DoublePair::of (firstStage.b1, secondStage.b1);
        b2 = DoublePair::of (firstStage.b2, secondStage.b2);
        a1 = DoublePair::of (firstStage.a1, secondStage.a1);
        a2 = DoublePair::of (firstStage.a2, secondStage.a2);
    }

    DoublePair process (DoublePair x) noexcept
    {
        const DoublePair y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    // Writes the running state back into channels 0 and 1 of the stage.
    void storeInto (BiquadStage& stage) const noexcept
    {
        storeInto (stage, 0, stage, 1);
    }

    void storeInto (BiquadStage& firstStage, int firstChannel, BiquadStage& secondStage, int secondChannel) const noexcept
    {
        firstStage.states[static_cast<size_t> (firstChannel)] = { z1.first(), z2.first() };
        secondStage.states[static_cast<size_t> (secondChannel)] = { z1.second(), z2.second() };
    }

    DoublePair b0, b1, b2, a1, a2;
    DoublePair z1, z2;
};
