#pragma once

#include "engine/TamsioProcessor.h"

#include <array>

namespace testing_support
{
    // Stands in for the audio thread: one record into the processor's
    // waveform ring; false, with nothing written, when the ring is full.
    bool pushWaveformRecord (TamsioProcessor& processor, float inputPeak, float outputPeak);

    // 2.2 s (220 records) of speech-like syllables: the input swings between
    // pauses and peaks near -6 dBFS; the output is levelled, its pauses lowered.
    void pushSpeechLikeRecords (TamsioProcessor& processor);

    // Stands in for the audio thread while a voice plays, for one editor tick:
    // every level moves, a click now and then, the spec verdict and the noise
    // profile come and go, and three waveform records arrive.
    void writePlayingReadings (TamsioProcessor& processor, int tick);

    // A learned room tone: a falling hum-and-hiss spectrum around -70 dB.
    std::array<float, TamsioProcessor::profileDisplayBands> roomToneBands();
}
