// Filter sections designed by the bilinear transform, with the analog prototypes they come from,
// for the tests of the response curves: a digital section at frequency f answers exactly as its
// prototype at s = jΩ with Ω = tan(π·f/fs) / tan(π·f0/fs), a closed form that shares no code with
// the curves. Coefficients follow the curves' convention: the feedback coefficients are added.
#pragma once

#include "Mirren/Audio/DSP/Functions/BiquadFrequencyResponse.h"
#include "Mirren/Audio/DSP/Functions/MonoQuadFrequencyResponse.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace Mirren::Audio::DSP::Functions::Testing
{

using Complex = std::complex<double>;

inline constexpr double kSampleRateHz = 48000.0;
inline constexpr double kInverseSampleRate = 1.0 / kSampleRateHz;
inline constexpr double kNyquistHz = kSampleRateHz / 2.0;

enum class SecondOrderKind
{
    LowPass,
    HighPass,
    BandPass, // 0 dB at the centre
    Notch,
    AllPass,
    Peak,
    LowShelf,
    HighShelf
};

enum class FirstOrderKind
{
    LowPass,
    HighPass,
    AllPass
};

// Ω at f for a section designed at cornerHz.
[[nodiscard]] inline double WarpedFrequency(double frequencyHz, double cornerHz)
{
    return std::tan(std::numbers::pi * frequencyHz / kSampleRateHz) /
           std::tan(std::numbers::pi * cornerHz / kSampleRateHz);
}

// The second-order prototypes at s, normalised to the corner at s = j; A = 10^(gain dB / 40).
[[nodiscard]] inline Complex SecondOrderPrototype(SecondOrderKind kind, Complex s, double q,
                                                  double a)
{
    const double rootA = std::sqrt(a);
    const Complex s2 = s * s;
    switch (kind)
    {
    case SecondOrderKind::LowPass:
        return 1.0 / (s2 + s / q + 1.0);
    case SecondOrderKind::HighPass:
        return s2 / (s2 + s / q + 1.0);
    case SecondOrderKind::BandPass:
        return (s / q) / (s2 + s / q + 1.0);
    case SecondOrderKind::Notch:
        return (s2 + 1.0) / (s2 + s / q + 1.0);
    case SecondOrderKind::AllPass:
        return (s2 - s / q + 1.0) / (s2 + s / q + 1.0);
    case SecondOrderKind::Peak:
        return (s2 + s * (a / q) + 1.0) / (s2 + s / (a * q) + 1.0);
    case SecondOrderKind::LowShelf:
        return a * (s2 + (rootA / q) * s + a) / (a * s2 + (rootA / q) * s + 1.0);
    case SecondOrderKind::HighShelf:
        return a * (a * s2 + (rootA / q) * s + 1.0) / (s2 + (rootA / q) * s + a);
    }
    return 0.0;
}

// The section of the bilinear transform of the prototype, prewarped at cornerHz.
[[nodiscard]] inline BiquadCoefficients DesignSecondOrder(SecondOrderKind kind, double cornerHz,
                                                          double q, double gainDb)
{
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * cornerHz / kSampleRateHz;
    const double cosW0 = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * q);
    const double shelfTerm = 2.0 * std::sqrt(a) * alpha;
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a0 = 1.0 + alpha;
    double a1 = -2.0 * cosW0;
    double a2 = 1.0 - alpha;
    switch (kind)
    {
    case SecondOrderKind::LowPass:
        b0 = (1.0 - cosW0) / 2.0;
        b1 = 1.0 - cosW0;
        b2 = b0;
        break;
    case SecondOrderKind::HighPass:
        b0 = (1.0 + cosW0) / 2.0;
        b1 = -(1.0 + cosW0);
        b2 = b0;
        break;
    case SecondOrderKind::BandPass:
        b0 = alpha;
        b2 = -alpha;
        break;
    case SecondOrderKind::Notch:
        b0 = 1.0;
        b1 = -2.0 * cosW0;
        b2 = 1.0;
        break;
    case SecondOrderKind::AllPass:
        b0 = 1.0 - alpha;
        b1 = -2.0 * cosW0;
        b2 = 1.0 + alpha;
        break;
    case SecondOrderKind::Peak:
        b0 = 1.0 + alpha * a;
        b1 = -2.0 * cosW0;
        b2 = 1.0 - alpha * a;
        a0 = 1.0 + alpha / a;
        a2 = 1.0 - alpha / a;
        break;
    case SecondOrderKind::LowShelf:
        b0 = a * ((a + 1.0) - (a - 1.0) * cosW0 + shelfTerm);
        b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * cosW0);
        b2 = a * ((a + 1.0) - (a - 1.0) * cosW0 - shelfTerm);
        a0 = (a + 1.0) + (a - 1.0) * cosW0 + shelfTerm;
        a1 = -2.0 * ((a - 1.0) + (a + 1.0) * cosW0);
        a2 = (a + 1.0) + (a - 1.0) * cosW0 - shelfTerm;
        break;
    case SecondOrderKind::HighShelf:
        b0 = a * ((a + 1.0) + (a - 1.0) * cosW0 + shelfTerm);
        b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cosW0);
        b2 = a * ((a + 1.0) + (a - 1.0) * cosW0 - shelfTerm);
        a0 = (a + 1.0) - (a - 1.0) * cosW0 + shelfTerm;
        a1 = 2.0 * ((a - 1.0) - (a + 1.0) * cosW0);
        a2 = (a + 1.0) - (a - 1.0) * cosW0 - shelfTerm;
        break;
    }
    // The curves add the feedback terms: the usual subtracted ones change sign.
    return {b0 / a0, b1 / a0, b2 / a0, -a1 / a0, -a2 / a0};
}

[[nodiscard]] inline Complex FirstOrderPrototype(FirstOrderKind kind, Complex s)
{
    switch (kind)
    {
    case FirstOrderKind::LowPass:
        return 1.0 / (s + 1.0);
    case FirstOrderKind::HighPass:
        return s / (s + 1.0);
    case FirstOrderKind::AllPass:
        return (1.0 - s) / (1.0 + s);
    }
    return 0.0;
}

[[nodiscard]] inline SMonoQuadCoefficients DesignFirstOrder(FirstOrderKind kind, double cornerHz)
{
    const double k = std::tan(std::numbers::pi * cornerHz / kSampleRateHz);
    const double feedback = (1.0 - k) / (1.0 + k);
    switch (kind)
    {
    case FirstOrderKind::LowPass:
        return {k / (1.0 + k), k / (1.0 + k), feedback};
    case FirstOrderKind::HighPass:
        return {1.0 / (1.0 + k), -1.0 / (1.0 + k), feedback};
    case FirstOrderKind::AllPass:
        return {-feedback, 1.0, feedback};
    }
    return {};
}

// The phase lag of a response in turns: the curves report the lag, not the angle.
[[nodiscard]] inline double PhaseLagTurns(Complex response)
{
    return -std::arg(response) / (2.0 * std::numbers::pi);
}

// The distance of two phases in turns, read modulo one turn, in [0, 0.5].
[[nodiscard]] inline double TurnsDistance(double first, double second)
{
    const double difference = first - second;
    return std::abs(difference - std::round(difference));
}

} // namespace Mirren::Audio::DSP::Functions::Testing
