// The second-order section designs of the biquad filters, after the widely published audio
// equaliser cookbook formulas, normalised so that the leading feedback weight is 1.
#pragma once

#include "Mirren/Audio/DSP/Functions/BiquadFrequencyResponse.h"

namespace Mirren::Audio::DSP::Filters
{

// w is the angular frequency in radians per sample. Every design holds w at or below
// kHighestAngle, so that a frequency above the Nyquist frequency (the parameter ranges do not
// depend on the sample rate) still gives poles inside the unit circle. All designs write all
// five coefficients, feedback weights added (y[n] = ... + a1·y[n-1] + a2·y[n-2]).

// 0.499 × the sample rate: from 44.1 kHz up the 22 kHz top of the parameter ranges lies below.
inline constexpr double kHighestAngle = 2.0 * 3.141592653589793 * 0.499;

// RT: the angle the designs use for w.
[[nodiscard]] double LimitAngle(double w) noexcept;

// RT: low-pass and high-pass with gain q at w (alpha = sin w / 2q).
void DesignLowPass(double w, double q, Functions::BiquadCoefficients& out) noexcept;
void DesignHighPass(double w, double q, Functions::BiquadCoefficients& out) noexcept;
// RT: band-pass of gain 1 at w, alpha = sin w · k (k is half the bandwidth in octaves).
void DesignBandPass(double w, double k, Functions::BiquadCoefficients& out) noexcept;
// RT: notch of gain 0 at w, alpha = sin w · k.
void DesignNotch(double w, double k, Functions::BiquadCoefficients& out) noexcept;
// RT: peaking band of gain a² at w, alpha = sin w · k.
void DesignPeak(double w, double k, double a, Functions::BiquadCoefficients& out) noexcept;
// RT: shelves of slope 1 and gain r⁴ (r = 10^(gain dB / 80)) below (low) or above (high) w;
// gain r² at w.
void DesignLowShelf(double w, double r, Functions::BiquadCoefficients& out) noexcept;
void DesignHighShelf(double w, double r, Functions::BiquadCoefficients& out) noexcept;

} // namespace Mirren::Audio::DSP::Filters
