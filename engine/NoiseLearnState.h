#pragma once

// Status of noise-profile learning as the editor shows it; stored as an int in
// the processor's atomic noiseLearnState.
enum class NoiseLearnState : int
{
    Idle = 0,
    Learning = 1,
    Learned = 2,
    NoAudio = 3,
    Unstable = 4
};
