/*
 * Turns a frequency, a q and, for peaks, a gain into the five coefficients that processSample runs
 * on, and evaluates the response they give. Every design takes its angle from designTerms, which
 * limits the frequency, and ends in setNormalised, which divides a0 out. The sample rate and q are
 * divisors, so neither may be zero.
 */
#include "engine/dsp/BiquadStage.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
    constexpr double twoPi = 6.283185307179586;
    constexpr double highestDesignFraction = 0.45;

    struct DesignTerms
    {
        double c;
        double alpha;
    };

    DesignTerms designTerms (double sampleRate, double frequencyHz, double q)
    {
        const double w0 = twoPi * stableDesignFrequency (sampleRate, frequencyHz) / sampleRate;
        return { std::cos (w0), std::sin (w0) / (2.0 * q) };
    }

    void setNormalised (BiquadStage& stage, double b0, double b1, double b2, double a0, double a1, double a2)
    {
        stage.b0 = b0 / a0;
        stage.b1 = b1 / a0;
        stage.b2 = b2 / a0;
        stage.a1 = a1 / a0;
        stage.a2 = a2 / a0;
    }
}

void BiquadStage::prepareStates (int numChannels)
{
    states.assign (static_cast<size_t> (std::max (1, numChannels)), State {});
}

void BiquadStage::clearStates() noexcept
{
    std::fill (states.begin(), states.end(), State {});
}

double BiquadStage::magnitudeAt (double sampleRate, double frequencyHz) const noexcept
{
    const double w = twoPi * frequencyHz / sampleRate;
    const double cosW = std::cos (w);
    const double sinW = std::sin (w);
    // u is one sample of delay, e^(-jw), and u2 is its square, built from the double-angle
    // identities instead of two more trigonometric calls.
    const std::complex<double> u (cosW, -sinW);
    const std::complex<double> u2 (cosW * cosW - sinW * sinW, -2.0 * sinW * cosW);

    const auto numerator = b0 + b1 * u + b2 * u2;
    const auto denominator = 1.0 + a1 * u + a2 * u2;
    return std::abs (numerator / denominator);
}

double stableDesignFrequency (double sampleRate, double frequencyHz) noexcept
{
    // At a rate of 8000 Hz, a request for 5000 Hz becomes 3600 Hz. Just past half the rate sin w0
    // turns negative and alpha with it, which would put poles outside the unit circle.
    return std::min (frequencyHz, highestDesignFraction * sampleRate);
}

void designHighPass (BiquadStage& stage, double sampleRate, double frequencyHz, double q)
{
    const auto [c, alpha] = designTerms (sampleRate, frequencyHz, q);
    // At 0 Hz the numerator sums to zero, so a constant offset is removed.
    setNormalised (stage, (1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void designLowPass (BiquadStage& stage, double sampleRate, double frequencyHz, double q)
{
    const auto [c, alpha] = designTerms (sampleRate, frequencyHz, q);
    setNormalised (stage, (1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void designBandPass (BiquadStage& stage, double sampleRate, double frequencyHz, double q)
{
    const auto [c, alpha] = designTerms (sampleRate, frequencyHz, q);
    setNormalised (stage, alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void designPeak (BiquadStage& stage, double sampleRate, double frequencyHz, double q, double gainDb)
{
    designPeak (stage, peakShape (sampleRate, frequencyHz, q), gainDb);
}

PeakShape peakShape (double sampleRate, double frequencyHz, double q)
{
    const auto [c, alpha] = designTerms (sampleRate, frequencyHz, q);
    return { c, alpha };
}

void designPeak (BiquadStage& stage, const PeakShape& shape, double gainDb)
{
    const auto [c, alpha] = shape;
    // The gain at the centre is a squared, hence 40 and not 20: 20 dB gives a = 3.162 and a gain
    // of 10. At 0 dB numerator and denominator match, and the signal passes unchanged.
    const double a = std::pow (10.0, gainDb / 40.0);
    setNormalised (stage, 1.0 + alpha * a, -2.0 * c, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * c, 1.0 - alpha / a);
}
