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

double LimitAngle(double w) noexcept
{
    return w > kHighestAngle ? kHighestAngle : w;
}

void DesignLowPass(double w, double q, Functions::SBiquadCoefficients& out) noexcept
{
    w = LimitAngle(w);
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double d = 1.0 / (1.0 + alpha);
    out.b0 = (1.0 - c) * 0.5 * d;
    out.b1 = (1.0 - c) * d;
    out.b2 = (1.0 - c) * 0.5 * d;
    out.a1 = 2.0 * c * d;
    out.a2 = -(1.0 - alpha) * d;
}

void DesignHighPass(double w, double q, Functions::SBiquadCoefficients& out) noexcept
{
    w = LimitAngle(w);
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double d = 1.0 / (1.0 + alpha);
    out.b0 = (1.0 + c) * 0.5 * d;
    out.b1 = -(1.0 + c) * d;
    out.b2 = (1.0 + c) * 0.5 * d;
    out.a1 = 2.0 * c * d;
    out.a2 = -(1.0 - alpha) * d;
}

void DesignBandPass(double w, double k, Functions::SBiquadCoefficients& out) noexcept
{
    w = LimitAngle(w);
    const double alpha = std::sin(w) * k;
    const double d = 1.0 / (1.0 + alpha);
    out.b0 = alpha * d;
    out.b1 = 0.0;
    out.b2 = -alpha * d;
    out.a1 = 2.0 * std::cos(w) * d;
    out.a2 = -(1.0 - alpha) * d;
}

void DesignNotch(double w, double k, Functions::SBiquadCoefficients& out) noexcept
{
    w = LimitAngle(w);
    const double alpha = std::sin(w) * k;
    const double d = 1.0 / (1.0 + alpha);
    const double c = std::cos(w);
    out.b0 = d;
    out.b1 = -2.0 * c * d;
    out.b2 = d;
    out.a1 = 2.0 * c * d;
    out.a2 = -(1.0 - alpha) * d;
}

void DesignPeak(double w, double k, double a, Functions::SBiquadCoefficients& out) noexcept
{
    w = LimitAngle(w);
    const double alpha = std::sin(w) * k;
    const double d = 1.0 / (1.0 + alpha / a);
    const double c = std::cos(w);
    out.b0 = (1.0 + alpha * a) * d;
    out.b1 = -2.0 * c * d;
    out.b2 = (1.0 - alpha * a) * d;
    out.a1 = 2.0 * c * d;
    out.a2 = -(1.0 - alpha / a) * d;
}

void DesignLowShelf(double w, double r, Functions::SBiquadCoefficients& out) noexcept
{
    w = LimitAngle(w);
    const double amplitude = r * r;
    const double c = std::cos(w);
    const double beta = std::sin(w) * BiquadDesignsLocal::kShelfSlope * 2.0 * r;
    const double p = amplitude + 1.0;
    const double e = (amplitude - 1.0) * c;
    const double n = 1.0 / (e + p + beta);
    out.b0 = (p - e + beta) * amplitude * n;
    out.b1 = ((amplitude - 1.0) - p * c) * 2.0 * amplitude * n;
    out.b2 = (p - e - beta) * amplitude * n;
    out.a1 = -((amplitude - 1.0) * -2.0 - 2.0 * p * c) * n;
    out.a2 = -(e + p - beta) * n;
}

void DesignHighShelf(double w, double r, Functions::SBiquadCoefficients& out) noexcept
{
    w = LimitAngle(w);
    const double amplitude = r * r;
    const double c = std::cos(w);
    const double beta = std::sin(w) * BiquadDesignsLocal::kShelfSlope * 2.0 * r;
    const double p = amplitude + 1.0;
    const double e = (amplitude - 1.0) * c;
    const double n = 1.0 / (p - e + beta);
    out.b0 = (e + p + beta) * amplitude * n;
    out.b1 = (p * c + (amplitude - 1.0)) * amplitude * -2.0 * n;
    out.b2 = (e + p - beta) * amplitude * n;
    out.a1 = -((amplitude - 1.0) - p * c) * 2.0 * n;
    out.a2 = -(p - e - beta) * n;
}

} // namespace Mirren::Audio::DSP::Filters
