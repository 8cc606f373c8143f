#pragma once

// One 10 ms slice of the before/after waveform.
struct WaveformRecord
{
    float inputPeak = 0.0f;  // linear
    float inputRms = 0.0f;   // linear
    float outputPeak = 0.0f; // linear
    float outputRms = 0.0f;  // linear
    float levelGrDb = 0.0f;
};
