#pragma once

#include "engine/ParameterSet.h"

// The output's measures as the delivery checklist judges them.
struct DeliveryMeasures
{
    float truePeakDb = -100.0f;       // held true peak, dBTP
    float outputLoudnessDb = -100.0f; // RMS dB in ACX, LUFS otherwise
    float noiseFloorDb = -100.0f;
};

// ACX asks for an RMS level of -23..-18 dB, true peaks at or below -2.95 dBTP
// and a noise floor at or below -60 dB; the loudness modes for the target
// within 2.5 LU and true peaks within 0.1 dB of the ceiling.
bool meetsDeliverySpec (LevelMode mode, const DeliveryMeasures& measures, float targetDb, float ceilingDb) noexcept;
