#pragma once

#include "engine/dsp/BiquadStage.h"
#include "engine/dsp/DoublePair.h"

// One second-order section in transposed direct form II on two channels at
// once, one lane each, with its state held in registers while a block runs:
// the same arithmetic as BiquadStage::processSample on each channel.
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
        : BiquadPair (stage.b0, stage.b1, stage.b2, stage.a1, stage.a2,
                      DoublePair::of (stage.states[0].z1, stage.states[1].z1),
                      DoublePair::of (stage.states[0].z2, stage.states[1].z2))
    {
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
        stage.states[0] = { z1.first(), z2.first() };
        stage.states[1] = { z1.second(), z2.second() };
    }

    DoublePair b0, b1, b2, a1, a2;
    DoublePair z1, z2;
};
