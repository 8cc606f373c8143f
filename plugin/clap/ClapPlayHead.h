#pragma once

#include <clap/events.h>
#include <juce_audio_processors/juce_audio_processors.h>

// The host's transport as the processor's play head. The host describes its
// transport at one sample of the block (the block start, or a transport event);
// the processor asks at the start of every piece the wrapper hands it, so the
// position is advanced to that piece while playing. Audio thread only, except
// prepare.
class ClapPlayHead : public juce::AudioPlayHead
{
public:
    void prepare (double sampleRate) noexcept;

    // The transport that holds from sampleOffset of the block on; null when the
    // host runs free without one.
    void setTransport (const clap_event_transport_t* transport, std::uint32_t sampleOffset) noexcept;

    // Where in the block the next piece starts.
    void setPieceStart (std::uint32_t sampleOffset) noexcept { pieceStart = sampleOffset; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    double sampleRate = 48000.0;
    bool hasTransport = false;
    clap_event_transport_t transport {};
    std::uint32_t transportOffset = 0;
    std::uint32_t pieceStart = 0;
};
