// What the biquad filter tests share: the analog prototypes that the bilinear designs follow,
// the steady gain of a processed sine, and the impulse response of the difference equation.
#pragma once

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/Filters/BiquadFilter.h"
#include "tests/Support/EffectTestDriver.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace Mirren::Audio::DSP::Filters::BiquadChecks
{

using Prototype = std::function<std::complex<double>(std::complex<double> s)>;

// |H(s)| of an analog prototype normalised to the design frequency, at the digital frequency
// frequencyHz: the bilinear transform maps it to s = j·tan(πf/fs)/tan(πf0/fs).
[[nodiscard]] inline double PrototypeGain(const Prototype& prototype, double designHz,
                                          double frequencyHz, double sampleRate)
{
    const double omega = std::tan(std::numbers::pi * frequencyHz / sampleRate) /
                         std::tan(std::numbers::pi * designHz / sampleRate);
    return std::abs(prototype({0.0, omega}));
}

[[nodiscard]] inline double ToDb(double gain)
{
    return 20.0 * std::log10(gain);
}

// The steady amplitude ratio of a sine of frequencyHz through channel 0 of a driver that is
// initialized with its values: one second to settle, then the amplitude found by correlation
// over another second.
[[nodiscard]] inline double MeasureSineGain(Mirren::Testing::CEffectTestDriver& driver,
                                            double frequencyHz)
{
    constexpr int kBlock = 480;
    constexpr double kAmplitude = 0.25;
    const double sampleRate = Mirren::Testing::CEffectTestDriver::kSampleRate;
    const int blocksPerSecond = static_cast<int>(sampleRate) / kBlock;
    int64_t offset = 0;
    const double step = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
    driver.SetInputSignal(
        [&offset, step](int, int sample)
        { return static_cast<float>(kAmplitude * std::sin(step * double(offset + sample))); });
    double inPhase = 0.0;
    double quadrature = 0.0;
    int64_t measured = 0;
    for (int block = 0; block < 2 * blocksPerSecond; ++block)
    {
        driver.Process(kBlock);
        for (int sample = 0; block >= blocksPerSecond && sample < kBlock; ++sample)
        {
            const double phase = step * double(offset + sample);
            inPhase += driver.Output(0, sample) * std::sin(phase);
            quadrature += driver.Output(0, sample) * std::cos(phase);
            ++measured;
        }
        offset += kBlock;
    }
    return 2.0 * std::hypot(inPhase, quadrature) / double(measured) / kAmplitude;
}

// The first count samples of y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2]
// for a unit impulse, in doubles.
[[nodiscard]] inline std::vector<double> ImpulseResponse(const Functions::BiquadCoefficients& c,
                                                         int count)
{
    std::vector<double> y(static_cast<size_t>(count), 0.0);
    for (int n = 0; n < count; ++n)
    {
        const double x0 = n == 0 ? 1.0 : 0.0;
        const double x1 = n == 1 ? 1.0 : 0.0;
        const double x2 = n == 2 ? 1.0 : 0.0;
        double value = c.inputCoeff0 * x0 + c.inputCoeff1 * x1 + c.inputCoeff2 * x2;
        if (n >= 1)
            value += c.outputCoeff1 * y[n - 1];
        if (n >= 2)
            value += c.outputCoeff2 * y[n - 2];
        y[n] = value;
    }
    return y;
}

// The gain curve (output curve 0) at frequencyHz, after bringing the curves up to date.
[[nodiscard]] inline double CurveGain(IFilter& filter, double frequencyHz)
{
    filter.UpdateOutputObjects();
    return filter.GetOutputCurvesValues().GetAt(0).Evaluate(frequencyHz);
}

} // namespace Mirren::Audio::DSP::Filters::BiquadChecks
