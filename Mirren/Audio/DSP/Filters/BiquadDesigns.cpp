// The biquad section designs.
#include "Mirren/Audio/DSP/Filters/BiquadDesigns.h"

#include <cmath>

namespace Mirren::Audio::DSP::Filters
{

namespace
{
namespace BiquadDesignsLocal
{

// 1/√2: the shelf slope of 1.
constexpr double kShelfSlope = 0.7071067811865476;

} // namespace BiquadDesignsLocal
} // namespace

// Beyond π the sine turns negative, which makes alpha negative and pushes the poles out of the
// unit circle. At 32 kHz, 22 kHz would be 4.32 radians and is held at about 3.135. Only the upper
// side is limited: zero, negative values and NaN pass through.
double LimitAngle(double w) noexcept
{
    return w > kHighestAngle ? kHighestAngle : w;
}

// The gain is 1 at frequency 0 for any q, which must not be 0. With w = π/2 and q = 1, alpha is
// 0.5 and d is 2/3: the input weights are 1/3, 2/3, 1/3 and the feedback weights 0 and -1/3, so a
// constant input settles at (4/3) / (4/3) = 1.
void DesignLowPass(double w, double q, Functions::BiquadCoefficients& out) noexcept
{
    w = LimitAngle(w);
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double d = 1.0 / (1.0 + alpha);
    out.inputCoeff0 = (1.0 - c) * 0.5 * d;
    out.inputCoeff1 = (1.0 - c) * d;
    out.inputCoeff2 = (1.0 - c) * 0.5 * d;
    // The denominator is 1 + alpha, -2c, 1 - alpha; its last two terms change sign here because
    // the section adds its feedback.
    out.outputCoeff1 = 2.0 * c * d;
    out.outputCoeff2 = -(1.0 - alpha) * d;
}

void DesignHighPass(double w, double q, Functions::BiquadCoefficients& out) noexcept
{
    w = LimitAngle(w);
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double d = 1.0 / (1.0 + alpha);
    out.inputCoeff0 = (1.0 + c) * 0.5 * d;
    // The negative middle weight makes the three sum to 0, which blocks a constant input. The
    // feedback is that of the low-pass.
    out.inputCoeff1 = -(1.0 + c) * d;
    out.inputCoeff2 = (1.0 + c) * 0.5 * d;
    out.outputCoeff1 = 2.0 * c * d;
    out.outputCoeff2 = -(1.0 - alpha) * d;
}

void DesignBandPass(double w, double k, Functions::BiquadCoefficients& out) noexcept
{
    w = LimitAngle(w);
    const double alpha = std::sin(w) * k;
    const double d = 1.0 / (1.0 + alpha);
    // At w the denominator reduces to the same alpha term as this numerator, so they cancel to a
    // gain of 1 whatever k is.
    out.inputCoeff0 = alpha * d;
    out.inputCoeff1 = 0.0;
    out.inputCoeff2 = -alpha * d;
    out.outputCoeff1 = 2.0 * std::cos(w) * d;
    out.outputCoeff2 = -(1.0 - alpha) * d;
}

void DesignNotch(double w, double k, Functions::BiquadCoefficients& out) noexcept
{
    w = LimitAngle(w);
    const double alpha = std::sin(w) * k;
    const double d = 1.0 / (1.0 + alpha);
    const double c = std::cos(w);
    // These weights put a pair of zeros on the unit circle at exactly w.
    out.inputCoeff0 = d;
    out.inputCoeff1 = -2.0 * c * d;
    out.inputCoeff2 = d;
    out.outputCoeff1 = 2.0 * c * d;
    out.outputCoeff2 = -(1.0 - alpha) * d;
}

// At w the numerator is left with alpha · a and the denominator with alpha / a, hence a²: a = 2
// gives 4, about 12 dB. With a = 1 both sides are equal and the signal passes unchanged; a must
// not be 0.
void DesignPeak(double w, double k, double a, Functions::BiquadCoefficients& out) noexcept
{
    w = LimitAngle(w);
    const double alpha = std::sin(w) * k;
    const double d = 1.0 / (1.0 + alpha / a);
    const double c = std::cos(w);
    out.inputCoeff0 = (1.0 + alpha * a) * d;
    out.inputCoeff1 = -2.0 * c * d;
    out.inputCoeff2 = (1.0 - alpha * a) * d;
    out.outputCoeff1 = 2.0 * c * d;
    out.outputCoeff2 = -(1.0 - alpha / a) * d;
}

void DesignLowShelf(double w, double r, Functions::BiquadCoefficients& out) noexcept
{
    w = LimitAngle(w);
    const double amplitude = r * r;
    const double c = std::cos(w);
    // The formula needs the square root of amplitude, which is r itself.
    const double beta = std::sin(w) * BiquadDesignsLocal::kShelfSlope * 2.0 * r;
    const double p = amplitude + 1.0;
    const double e = (amplitude - 1.0) * c;
    const double n = 1.0 / (e + p + beta);
    out.inputCoeff0 = (p - e + beta) * amplitude * n;
    out.inputCoeff1 = ((amplitude - 1.0) - p * c) * 2.0 * amplitude * n;
    out.inputCoeff2 = (p - e - beta) * amplitude * n;
    out.outputCoeff1 = -((amplitude - 1.0) * -2.0 - 2.0 * p * c) * n;
    out.outputCoeff2 = -(e + p - beta) * n;
}

// The low shelf mirrored: the cosine changes sign throughout, and so do the two weights of the
// one-sample delay. With r = 1 the numerator equals the denominator in both shelves, so the signal
// passes unchanged.
void DesignHighShelf(double w, double r, Functions::BiquadCoefficients& out) noexcept
{
    w = LimitAngle(w);
    const double amplitude = r * r;
    const double c = std::cos(w);
    const double beta = std::sin(w) * BiquadDesignsLocal::kShelfSlope * 2.0 * r;
    const double p = amplitude + 1.0;
    const double e = (amplitude - 1.0) * c;
    const double n = 1.0 / (p - e + beta);
    out.inputCoeff0 = (e + p + beta) * amplitude * n;
    out.inputCoeff1 = (p * c + (amplitude - 1.0)) * amplitude * -2.0 * n;
    out.inputCoeff2 = (e + p - beta) * amplitude * n;
    out.outputCoeff1 = -((amplitude - 1.0) - p * c) * 2.0 * n;
    out.outputCoeff2 = -(p - e - beta) * n;
}

} // namespace Mirren::Audio::DSP::Filters
