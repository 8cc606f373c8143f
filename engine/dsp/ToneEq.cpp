/*
 * Shapes a buffer with four filter sections in two in-place steps, each section being one or two
 * biquad stages blended into its input by a mix that glides to 0 or 1. The setters and prepare
 * feed one redesign of six stages, and the process functions hand their sections to one shared
 * loop. That loop has a side-by-side path for exactly two channels and a callback path for other
 * counts, and both must give the same samples. Filter memories and mixes live in the object from
 * block to block, so each path has to leave them up to date. The response query reads the same
 * coefficients and touches no audio state.
 */
#include "engine/dsp/ToneEq.h"
#include "engine/dsp/BiquadPair.h"
#include "engine/dsp/TimeConstants.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    constexpr double lowestAcceptedRate = 8000.0;
    constexpr double fallbackRate = 48000.0;
    constexpr double mixSeconds = 0.01;
    // The glide toward 0 is exponential and slows as it nears it, so a mix 80 dB down counts as
    // gone. From 1 that takes about 9.2 time constants, or 92 ms.
    constexpr float fadedOut = 0.0001f;

    constexpr float hpfLowestHz = 40.0f, hpfHighestHz = 160.0f, hpfStepHz = 0.1f;
    constexpr float deMudLowestDb = -6.0f, deMudHighestDb = 0.0f;
    constexpr float liftLowestDb = 0.0f, liftHighestDb = 4.5f;
    constexpr float gainStepDb = 0.02f;

    constexpr double hpfSecondOrderQ = 1.0;
    constexpr double deMudShelfHz = 125.0;
    constexpr double deMudShelfShare = 0.75; // of the de-mud gain, the rest of the cut is the bell's
    constexpr double deMudShelfSlopeTerm = 0.17647058823529416; // 1/S - 1 for S = 0.85
    constexpr double deMudBellHz = 260.0, deMudBellQ = 1.15;
    constexpr double presenceHz = 2800.0, presenceQ = 0.85;
    constexpr double airShelfHz = 9500.0;
    constexpr double airShelfSlopeTerm = 0.25; // 1/S - 1 for S = 0.8

    // Stores the clamped value and reports true when it moved beyond the step.
    bool moveBeyond (float& stored, float value, float lowest, float highest, float step) noexcept
    {
        // The comparison is with the last stored value, not the last requested one, so a slow ride
        // still adds up: from 80 Hz, 80.06 is ignored and 80.12 is taken.
        const float clamped = std::clamp (value, lowest, highest);
        if (std::abs (clamped - stored) <= step)
            return false;
        stored = clamped;
        return true;
    }

    // Terms shared by the two cookbook shelves: A, cos w0 and alpha for the
    // slope given as 1/S - 1.
    struct ShelfTerms
    {
        double a, c, alpha;
    };

    ShelfTerms shelfTerms (double sampleRate, double frequencyHz, double gainDb, double slopeTerm)
    {
        // Divided by 40 and not 20, because the shelves reach a squared at their full gain: -4.5
        // dB gives a = 0.772, and a squared is 0.596.
        const double a = std::pow (10.0, gainDb / 40.0);
        const double w0 = juce::MathConstants<double>::twoPi * stableDesignFrequency (sampleRate, frequencyHz) / sampleRate;
        const double alpha = std::sin (w0) / 2.0 * std::sqrt ((a + 1.0 / a) * slopeTerm + 2.0);
        return { a, std::cos (w0), alpha };
    }

    // The gain is a squared at 0 Hz and 1 at the top of the band. At 0 dB a is 1, numerator and
    // denominator become equal and the stage passes its input unchanged. Dividing by a0 leaves the
    // stage with an implied leading coefficient of 1.
    void designLowShelf (BiquadStage& stage, double sampleRate, double frequencyHz, double gainDb, double slopeTerm)
    {
        const auto [a, c, alpha] = shelfTerms (sampleRate, frequencyHz, gainDb, slopeTerm);
        const double r = a + 1.0, t = (a - 1.0) * c, k = 2.0 * std::sqrt (a) * alpha;
        const double a0 = r + t + k;
        stage.b0 = a * (r - t + k) / a0;
        stage.b1 = 2.0 * a * ((a - 1.0) - r * c) / a0;
        stage.b2 = a * (r - t - k) / a0;
        stage.a1 = -2.0 * ((a - 1.0) + r * c) / a0;
        stage.a2 = (r + t - k) / a0;
    }

    // This is the low shelf with c replaced by -c and the two one-sample coefficients, b1 and a1,
    // negated. That swaps the ends of the band: 1 at 0 Hz, a squared at the top. A sign changed in
    // one of the two designs needs its counterpart changed in the other.
    void designHighShelf (BiquadStage& stage, double sampleRate, double frequencyHz, double gainDb, double slopeTerm)
    {
        const auto [a, c, alpha] = shelfTerms (sampleRate, frequencyHz, gainDb, slopeTerm);
        const double r = a + 1.0, t = (a - 1.0) * c, k = 2.0 * std::sqrt (a) * alpha;
        const double a0 = r - t + k;
        stage.b0 = a * (r + t + k) / a0;
        stage.b1 = -2.0 * a * ((a - 1.0) + r * c) / a0;
        stage.b2 = a * (r + t - k) / a0;
        stage.a1 = 2.0 * ((a - 1.0) - r * c) / a0;
        stage.a2 = (r - t - k) / a0;
    }

    // Bilinear first-order high-pass, kept in a second-order stage (b2 = a2 = 0).
    void designFirstOrderHighPass (BiquadStage& stage, double sampleRate, double frequencyHz)
    {
        // The tangent makes up for the frequency warping of the bilinear transform, so the corner
        // lands on the design frequency. A k of 0.005236 gives d = 0.9948 and a1 = -0.9896; b0 and
        // b1 cancel at 0 Hz, and the gain at half the sample rate is exactly 1.
        const double k = std::tan (juce::MathConstants<double>::pi * stableDesignFrequency (sampleRate, frequencyHz) / sampleRate);
        const double d = 1.0 / (k + 1.0);
        stage.b0 = d;
        stage.b1 = -d;
        stage.b2 = 0.0;
        stage.a1 = (k - 1.0) * d;
        stage.a2 = 0.0;
    }

    // Rounds to float after the stage, just as SectionPair::process does. Dropping the rounding in
    // one place only would make the two channel paths drift apart.
    float through (BiquadStage& stage, float x, int channel) noexcept
    {
        return static_cast<float> (stage.processSample (x, channel));
    }

    // The exact comparison works because targetOf returns precisely 0 or 1. A section that was
    // just switched on has target 1 and is not idle even while its mix is still 0.
    bool isIdle (float target, float mix) noexcept
    {
        return target == 0.0f && mix < fadedOut;
    }

    // One section on channels 0 and 1 side by side: its stages in cascade,
    // each stage's output rounded to single precision, mixed into the input.
    template <size_t numStages>
    struct SectionPair
    {
        explicit SectionPair (const std::array<BiquadStage*, numStages>& sectionStages) noexcept
            : stages (sectionStages)
        {
            for (size_t s = 0; s < numStages; ++s)
                pairs[s] = BiquadPair (*stages[s]);
        }

        // Hands the filter memories back to the stages when the pair goes out of scope.
        // runSections relies on this at its early return; the stages must outlive the pair, which
        // holds only pointers to them.
        ~SectionPair()
        {
            for (size_t s = 0; s < numStages; ++s)
                pairs[s].storeInto (*stages[s]);
        }

        void process (float& left, float& right, float mix) noexcept
        {
            DoublePair x = DoublePair::fromFloats (left, right);
            // Each stage takes the rounded output of the one before, so the order of the stage
            // array is the order of the cascade.
            for (auto& pair : pairs)
                x = pair.process (x).roundedToFloat();
            float processedLeft, processedRight;
            x.toFloats (processedLeft, processedRight);
            // A mix of 0 keeps the input and 1 gives the filtered sample. With 0.5 in, 0.3
            // filtered and a mix of 0.25 the result is 0.45.
            left += (processedLeft - left) * mix;
            right += (processedRight - right) * mix;
        }

        std::array<BiquadStage*, numStages> stages;
        std::array<BiquadPair, numStages> pairs;
    };

    // One chain step of two sections, each mix moving toward its target once
    // per sample for all channels; a step whose sections are off and faded
    // out leaves samples, states and mixes alone. A stereo buffer runs its
    // two channels side by side (the same arithmetic as one at a time).
    template <size_t firstStages, size_t secondStages, typename SampleStep>
    void runSections (juce::AudioBuffer<float>& buffer, int numChannels, float mixCoef,
                      float firstTarget, float& firstMix, const std::array<BiquadStage*, firstStages>& first,
                      float secondTarget, float& secondMix, const std::array<BiquadStage*, secondStages>& second,
                      SampleStep&& step) noexcept
    {
        // Both sections must be idle to skip the step. If only one is, it still filters along with
        // the other, which keeps its memories current.
        if (isIdle (firstTarget, firstMix) && isIdle (secondTarget, secondMix))
            return;

        // The stages hold memories for the prepared channels only, so the channel index must stay
        // below that count even when the buffer is wider.
        const int channels = std::min (buffer.getNumChannels(), numChannels);
        float* const* data = buffer.getArrayOfWritePointers();

        if (channels == 2)
        {
            // The mixes stay in registers through the block: written through
            // their references, every sample store would have to reload them.
            SectionPair<firstStages> firstPair (first);
            SectionPair<secondStages> secondPair (second);
            float mixOfFirst = firstMix, mixOfSecond = secondMix;
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                // The mixes move before the sample is filtered, in the same order as in the loop
                // for other channel counts; moving them afterwards would shift the fade by one
                // sample.
                mixOfFirst += (firstTarget - mixOfFirst) * mixCoef;
                mixOfSecond += (secondTarget - mixOfSecond) * mixCoef;
                firstPair.process (data[0][i], data[1][i], mixOfFirst);
                // Reads what the first section has just written to the buffer, so the two sections
                // run in series.
                secondPair.process (data[0][i], data[1][i], mixOfSecond);
            }
            firstMix = mixOfFirst;
            secondMix = mixOfSecond;
            return;
        }

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // These references are the members that the step callback reads through its object.
            // Keeping the mixes in locals here, as the stereo path does, would leave the callback
            // with a mix frozen for the whole block. They move outside the channel loop so that
            // all channels share one fade.
            firstMix += (firstTarget - firstMix) * mixCoef;
            secondMix += (secondTarget - secondMix) * mixCoef;
            for (int c = 0; c < channels; ++c)
                data[c][i] = step (data[c][i], c);
        }
    }
}

// Redesigns at the rate now in force, so a value set before prepare is kept and designed again
// there for the new rate.
void ToneEq::setHpfFrequency (float hz) noexcept
{
    if (moveBeyond (hpfHz, hz, hpfLowestHz, hpfHighestHz, hpfStepHz))
        updateCoefficients();
}

void ToneEq::setDeMudGain (float gainDb) noexcept
{
    if (moveBeyond (deMudDb, gainDb, deMudLowestDb, deMudHighestDb, gainStepDb))
        updateCoefficients();
}

void ToneEq::setPresenceGain (float gainDb) noexcept
{
    if (moveBeyond (presenceDb, gainDb, liftLowestDb, liftHighestDb, gainStepDb))
        updateCoefficients();
}

void ToneEq::setAirGain (float gainDb) noexcept
{
    if (moveBeyond (airDb, gainDb, liftLowestDb, liftHighestDb, gainStepDb))
        updateCoefficients();
}

// The order matters: the mix speed and the coefficients depend on the rate, and the memories are
// sized before reset clears them.
void ToneEq::prepare (double newSampleRate, int newNumChannels)
{
    // A rate of 8000 or less, or one that is not a number, fails the comparison and becomes 48000,
    // so the designs do not divide by zero.
    sampleRate = newSampleRate > lowestAcceptedRate ? newSampleRate : fallbackRate;
    numChannels = std::max (1, newNumChannels);
    for (auto* stage : { &hpfFirstOrder, &hpfSecondOrder, &deMudShelf, &deMudBell, &presenceBell, &airShelf })
        stage->prepareStates (numChannels);
    // At 48000 Hz this is 1 - exp (-1 / 480), about 0.00208: a mix covers 63 percent of its way in
    // 480 samples.
    mixCoef = static_cast<float> (TimeConstants::approach (mixSeconds, sampleRate));
    updateCoefficients();
    reset();
}

void ToneEq::reset() noexcept
{
    for (auto* stage : { &hpfFirstOrder, &hpfSecondOrder, &deMudShelf, &deMudBell, &presenceBell, &airShelf })
        stage->clearStates();

    // Uses the switches as they stand now. A section switched on before the call starts at full
    // mix; one switched after it fades.
    hpfMix = targetOf (hpfOn);
    deMudMix = targetOf (deMudOn);
    presenceMix = targetOf (presenceOn);
    airMix = targetOf (airOn);
}

// Runs for whichever setting moved and rebuilds all the stages from the stored values, so the
// coefficients cannot lag behind a setting or the rate.
void ToneEq::updateCoefficients() noexcept
{
    designFirstOrderHighPass (hpfFirstOrder, sampleRate, hpfHz);
    designHighPass (hpfSecondOrder, sampleRate, hpfHz, hpfSecondOrderQ);
    // With a de-mud gain of -6 dB the shelf is designed for -4.5 dB and the bell on the next line
    // for the full -6 dB. The stages are in series, so their cuts add in decibels where they
    // overlap.
    designLowShelf (deMudShelf, sampleRate, deMudShelfHz, deMudShelfShare * deMudDb, deMudShelfSlopeTerm);
    designPeak (deMudBell, sampleRate, deMudBellHz, deMudBellQ, deMudDb);
    designPeak (presenceBell, sampleRate, presenceHz, presenceQ, presenceDb);
    designHighShelf (airShelf, sampleRate, airShelfHz, airDb, airShelfSlopeTerm);
}

// The callback and the two stage arrays describe the same chain twice, for different channel
// counts. A stage added or reordered in one must change in the other too.
void ToneEq::processCleanAndDeMud (juce::AudioBuffer<float>& buffer) noexcept
{
    runSections (buffer, numChannels, mixCoef,
                 targetOf (hpfOn), hpfMix, std::array { &hpfFirstOrder, &hpfSecondOrder },
                 targetOf (deMudOn), deMudMix, std::array { &deMudShelf, &deMudBell },
                 [this] (float x, int channel) { return cleanAndDeMudSample (x, channel); });
}

// The presence section comes first, so the air shelf lifts a signal that already holds the
// presence boost.
void ToneEq::processPresenceAndAir (juce::AudioBuffer<float>& buffer) noexcept
{
    runSections (buffer, numChannels, mixCoef,
                 targetOf (presenceOn), presenceMix, std::array { &presenceBell },
                 targetOf (airOn), airMix, std::array { &airShelf },
                 [this] (float x, int channel) { return presenceAndAirSample (x, channel); });
}

// Both cascades run whatever their mix, so a section fading in starts warm.
float ToneEq::cleanAndDeMudSample (float x, int channel) noexcept
{
    // The inner call runs first, which puts the first-order stage ahead of the second-order one,
    // as in the array given to runSections.
    const float highPassed = through (hpfSecondOrder, through (hpfFirstOrder, x, channel), channel);
    const float cleaned = x + (highPassed - x) * hpfMix;
    const float deMudded = through (deMudBell, through (deMudShelf, cleaned, channel), channel);
    return cleaned + (deMudded - cleaned) * deMudMix;
}

float ToneEq::presenceAndAirSample (float x, int channel) noexcept
{
    const float present = through (presenceBell, x, channel);
    const float withPresence = x + (present - x) * presenceMix;
    // Filters the blended signal and not the bare presence output, so a half-faded presence bell
    // reaches the shelf half-faded.
    const float aired = through (airShelf, withPresence, channel);
    return withPresence + (aired - withPresence) * airMix;
}

double ToneEq::magnitudeAt (double frequencyHz) const noexcept
{
    if (! enabled)
        return 1.0;

    // Gains of stages in series multiply, so the product starts at 1 and a section that is off
    // simply leaves it alone: 0.5 and 0.8 give 0.4.
    double magnitude = 1.0;
    auto include = [&] (bool on, const BiquadStage& stage)
    {
        if (on)
            magnitude *= stage.magnitudeAt (sampleRate, frequencyHz);
    };
    include (hpfOn, hpfFirstOrder);
    include (hpfOn, hpfSecondOrder);
    include (deMudOn, deMudShelf);
    include (deMudOn, deMudBell);
    include (presenceOn, presenceBell);
    include (airOn, airShelf);
    return magnitude;
}
