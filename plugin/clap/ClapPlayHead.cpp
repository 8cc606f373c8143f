/*
 * Turns the last transport the host gave into a JUCE position for the piece about to be processed.
 * setTransport stores the transport and its sample offset, setPieceStart moves the piece, and
 * getPosition adds the distance between them while playing. Fields the host did not flag as
 * present are left unset.
 */
#include "ClapPlayHead.h"

#include <clap/fixedpoint.h>

#include <cmath>

namespace
{
    // CLAP times are fixed-point integers; a raw value of one and a half times the factor is 1.5
    // beats.
    double beatsOf (clap_beattime time) noexcept    { return static_cast<double> (time) / static_cast<double> (CLAP_BEATTIME_FACTOR); }
    double secondsOf (clap_sectime time) noexcept   { return static_cast<double> (time) / static_cast<double> (CLAP_SECTIME_FACTOR); }
}

void ClapPlayHead::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // No transport survives a new activation, so getPosition reports nothing until setTransport
    // supplies one.
    hasTransport = false;
    transportOffset = pieceStart = 0;
}

void ClapPlayHead::setTransport (const clap_event_transport_t* newTransport, std::uint32_t sampleOffset) noexcept
{
    hasTransport = newTransport != nullptr;
    // A copy is kept because the event belongs to the host and getPosition reads it later.
    if (hasTransport)
        transport = *newTransport;
    transportOffset = sampleOffset;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ClapPlayHead::getPosition() const
{
    if (! hasTransport)
        return {};

    const auto flags = transport.flags;
    const bool playing = (flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
    // The comparison guards the unsigned subtraction. With the transport at sample 100 and a piece
    // at 612, 512 samples have passed; when stopped it is 0.
    const auto elapsedSamples = playing && pieceStart > transportOffset
                                    ? static_cast<std::int64_t> (pieceStart - transportOffset) : std::int64_t { 0 };
    const double elapsedSeconds = static_cast<double> (elapsedSamples) / sampleRate;

    PositionInfo info;
    info.setIsPlaying (playing);
    info.setIsRecording ((flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
    info.setIsLooping ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);

    if ((flags & CLAP_TRANSPORT_HAS_TEMPO) != 0)
        info.setBpm (transport.tempo);

    if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0)
        info.setTimeSignature (TimeSignature { transport.tsig_num, transport.tsig_denom });

    if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
    {
        const double seconds = secondsOf (transport.song_pos_seconds);
        info.setTimeInSeconds (seconds + elapsedSeconds);
        // Only the base is rounded, then whole samples are added, so successive pieces differ by
        // exactly their distance.
        info.setTimeInSamples (std::llround (seconds * sampleRate) + elapsedSamples);
    }

    if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
    {
        // Without a tempo the beat position stays at the transport's own value. At 120 BPM, 24000
        // samples at 48 kHz are 0.5 s, which adds one beat.
        const double beatsPerSecond = (flags & CLAP_TRANSPORT_HAS_TEMPO) != 0 ? transport.tempo / 60.0 : 0.0;
        info.setPpqPosition (beatsOf (transport.song_pos_beats) + elapsedSeconds * beatsPerSecond);
        info.setPpqPositionOfLastBarStart (beatsOf (transport.bar_start));
        info.setBarCount (transport.bar_number);

        if ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0)
            info.setLoopPoints (LoopPoints { beatsOf (transport.loop_start_beats), beatsOf (transport.loop_end_beats) });
    }

    return info;
}
