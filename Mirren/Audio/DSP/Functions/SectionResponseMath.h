// The complex arithmetic that the response curves of filter sections share: the point of the unit
// circle at a frequency and the angle of a complex number in turns.
#pragma once

#include <complex>

namespace Mirren::Audio::DSP::Functions
{

// Frequencies above this fraction of the sample rate are folded back by sampling: gain curves read
// them at the Nyquist frequency, phase curves report 0 there.
inline constexpr double kNyquistFraction = 0.5;

// z = e^{iω} with ω = 2π · frequency × inverseSampleRate: the point at which the polynomials of a
// section in z are evaluated. Real coefficients make the magnitude the same at e^{-iω}; the angle
// of this form is the phase lag of the section.
[[nodiscard]] std::complex<double> UnitCirclePoint(double normalizedFrequency) noexcept;

// The angle of u as a fraction of a full turn in [0, 1); 0 for u = 0, where no angle exists.
[[nodiscard]] double AngleInTurns(std::complex<double> u) noexcept;

} // namespace Mirren::Audio::DSP::Functions
