// Points of the unit circle and angles in turns for the response curves.
#include "Mirren/Audio/DSP/Functions/SectionResponseMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Mirren::Audio::DSP::Functions
{

std::complex<double> UnitCirclePoint(double normalizedFrequency) noexcept
{
    const double omega = 2.0 * std::numbers::pi * normalizedFrequency;
    return {std::cos(omega), std::sin(omega)};
}

double AngleInTurns(std::complex<double> u) noexcept
{
    const double length = std::abs(u);
    if (length == 0.0)
        return 0.0;
    // Rounding can put the cosine a hair beyond ±1, where acos has no value.
    const double cosine = std::clamp(u.real() / length, -1.0, 1.0);
    const double halfTurns = std::acos(cosine) / (2.0 * std::numbers::pi);
    if (u.imag() >= 0.0)
        return halfTurns;
    const double turns = 1.0 - halfTurns;
    // An angle a rounding step below a full turn is the angle 0, kept inside [0, 1).
    return turns >= 1.0 ? 0.0 : turns;
}

} // namespace Mirren::Audio::DSP::Functions
