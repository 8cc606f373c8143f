#pragma once

#include <array>
#include <cstddef>
#include <vector>

// The state of one de-click channel: its dry delay line, the overlap-add
// output ring, the analysis frame being collected and the unrepaired spectra
// of its last frames.
struct DeClickChannel
{
    static constexpr int frameLength = 128;
    static constexpr int hopLength = 32;
    static constexpr int numBins = frameLength / 2 + 1;
    static constexpr int historyLength = 15;
    static constexpr int numBands = 4;
    static constexpr int ringLength = 4096;
    static constexpr int ringMask = ringLength - 1;

    // Both lines delay by 352 samples. The dry read trails the write by that
    // much. The first overlap-add, of the frame that started 96 samples before
    // the reset, is made when the 256th input arrives at ring position 0,
    // which is where the wet read, starting 256 samples back, is due next.
    static constexpr int delaySamples = 352;
    static constexpr int wetReadStart = ringLength - 256;

    // One analysed frame: bins 0..64 of its spectrum and the RMS magnitude of
    // each detection band.
    struct Spectrum
    {
        std::array<float, numBins> re {};
        std::array<float, numBins> im {};
        std::array<float, numBins> mag {};
        std::array<float, numBands> bandRms {};
    };

    // Sizes both rings; the only allocation, made when the module is prepared.
    void allocate();
    void reset() noexcept;

    // Moves the collected hop onto the end of the frame, dropping its oldest hop.
    void appendHop() noexcept;

    // Takes count input samples, at most the rest of the hop, into the dry
    // line and the hop being collected, and gives as many delayed dry samples
    // and overlap-added wet ones, clearing the latter for the frames to come.
    void exchange (const float* input, float* dry, float* wet, int count) noexcept;

    // The slot this many frames older than the newest analysed one.
    const Spectrum& olderSlot (int framesBack) const noexcept
    {
        return slots[static_cast<std::size_t> ((slotIndex + historyLength - 1 - framesBack) % historyLength)];
    }

    std::vector<float> dryRing;
    std::vector<float> olaRing;
    std::array<float, frameLength> frame {};
    std::array<float, hopLength> fifo {};
    std::array<Spectrum, historyLength> slots {};
    int dryWrite = 0;
    int dryRead = ringLength - delaySamples;
    int olaWrite = 0;
    int wetRead = wetReadStart;
    int fifoCount = 0;
    int slotIndex = 0;
    int framesFilled = 0;
    int cooldown = 0;
    float enableMix = 1.0f;
};
