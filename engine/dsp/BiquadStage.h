#pragma once

#include <cstddef>
#include <vector>

// One second-order section in transposed direct form II: double-precision
// coefficients normalised to a0 = 1 and one state pair per channel. Designing
// never touches the state, so a stage can be redesigned while audio runs.
class BiquadStage
{
public:
    // The state becomes max(1, numChannels) zero pairs; coefficients are kept.
    void prepareStates (int numChannels);
    void clearStates() noexcept;

    double processSample (double x, int channel) noexcept
    {
        auto& s = states[static_cast<std::size_t> (channel)];
        const double y = b0 * x + s.z1;
        s.z1 = b1 * x - a1 * y + s.z2;
        s.z2 = b2 * x - a2 * y;
        return y;
    }

    // Magnitude of the frequency response at frequencyHz.
    double magnitudeAt (double sampleRate, double frequencyHz) const noexcept;

    int numStates() const noexcept { return static_cast<int> (states.size()); }

    struct State
    {
        double z1 = 0.0;
        double z2 = 0.0;
    };

    std::vector<State> states = std::vector<State> (2);
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// Audio EQ Cookbook designs; each overwrites the five coefficients only. The
// design frequency is kept at or below 0.45 x the sample rate so that every
// design stays stable at low sample rates (no design at 44.1 kHz and above
// reaches that limit).
void designHighPass (BiquadStage& stage, double sampleRate, double frequencyHz, double q);
void designLowPass (BiquadStage& stage, double sampleRate, double frequencyHz, double q);
void designBandPass (BiquadStage& stage, double sampleRate, double frequencyHz, double q); // 0 dB peak gain
void designPeak (BiquadStage& stage, double sampleRate, double frequencyHz, double q, double gainDb);

// The part of a peak design that depends only on its rate, frequency and q,
// for an owner that moves only the gain: designPeak (stage, shape, gainDb)
// gives what designPeak (stage, rate, frequency, q, gainDb) gives.
struct PeakShape
{
    double c = 1.0;     // cos w0
    double alpha = 0.0; // sin w0 / (2 q)
};
PeakShape peakShape (double sampleRate, double frequencyHz, double q);
void designPeak (BiquadStage& stage, const PeakShape& shape, double gainDb);

// The highest design frequency that stays safely below Nyquist.
double stableDesignFrequency (double sampleRate, double frequencyHz) noexcept;
