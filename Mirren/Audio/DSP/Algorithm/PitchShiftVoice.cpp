// The pitch shifter's windows and its per-sample tap arithmetic.
#include "Mirren/Audio/DSP/Algorithm/PitchShiftVoice.h"

#include <cmath>
#include <numbers>

namespace Mirren::Audio::DSP::Algorithm
{

namespace
{

// Fast: a parabola up to 1 at one half, then down along the inverted parabola, which is not the
// mirror image (0.75 at three quarters).
double FastFirstWindow(double x)
{
    if (x < 0.5)
        return 4.0 * x * x;
    const double u = 2.0 * x - 1.0;
    return 1.0 - u * u;
}

double FastOtherWindow(double x)
{
    const double u = 2.0 * x - 1.0;
    return 1.0 - u * u;
}

double TriangleWindow(double x)
{
    return x < 0.5 ? 2.0 * x : 2.0 - 2.0 * x;
}

double HannWindow(double x)
{
    return (1.0 + std::cos((2.0 * x - 1.0) * std::numbers::pi)) * 0.5;
}

// The delay brought back once into [0, length): within a sample it moves by less than a window.
[[nodiscard]] inline double WrapOnce(double delay, double length) noexcept
{
    if (delay < 0.0)
        return delay + length;
    if (delay >= length)
        return delay - length;
    return delay;
}

} // namespace

CPitchShiftVoice::CPitchShiftVoice()
    : firstTapWindow(kWindowPoints, &HannWindow, 0.0, 1.0),
      otherTapsWindow(kWindowPoints, &HannWindow, 0.0, 1.0)
{
}

bool CPitchShiftVoice::SetMode(int mode) noexcept
{
    int taps = 1;
    switch (mode)
    {
    case kPitchShiftFast:
        firstTapWindow.Fill(0.0, 1.0, &FastFirstWindow);
        otherTapsWindow.Fill(0.0, 1.0, &FastOtherWindow);
        break;
    case kPitchShiftSmooth:
        firstTapWindow.Fill(0.0, 1.0, &HannWindow);
        otherTapsWindow.Fill(0.0, 1.0, &HannWindow);
        taps = 2;
        break;
    default:
        firstTapWindow.Fill(0.0, 1.0, &TriangleWindow);
        otherTapsWindow.Fill(0.0, 1.0, &TriangleWindow);
        break;
    }
    if (taps == extraTaps)
        return false;
    length = length / (extraTaps + 1) * (taps + 1);
    extraTaps = taps;
    return true;
}

double CPitchShiftVoice::ReadWindow(const WindowTable& table, double x) noexcept
{
    // NaN and arguments beyond [0, 1] read the ends, where every window is 0: with no length
    // yet the voice is silent.
    return table.GetValue(x);
}

void CPitchShiftVoice::Process(CPitchShiftChannel& channel, double& sample) noexcept
{
    Core::TCircularBuffer<double>& history = channel.history;
    const double* data = history.GetData();
    const int32_t mask = history.GetMask();

    channel.phase = WrapOnce(channel.phase + increment, length);
    const double phase = channel.phase;
    taps[0].offset = static_cast<int>(phase) + 1;
    taps[0].fraction = taps[0].offset - phase;

    history.Push(sample);
    const int32_t write = history.GetPosition();
    const double a = data[(write - taps[0].offset) & mask];
    const double b = data[(write - taps[0].offset + 1) & mask];
    double y = ReadWindow(firstTapWindow, phase / length) * (a + (b - a) * taps[0].fraction);

    const double step = 1.0 / (extraTaps + 1);
    for (int k = 1; k <= extraTaps; ++k)
    {
        const double delay = WrapOnce((k * length) * step + phase, length);
        TapPosition& tap = taps[k];
        tap.offset = static_cast<int>(delay) + 1;
        tap.fraction = tap.offset - delay;
        int32_t& reader = channel.readers[k - 1];
        reader = (reader + 1) & mask;
        const double ta = data[(reader - tap.offset) & mask];
        const double tb = data[(reader - tap.offset + 1) & mask];
        y += ReadWindow(otherTapsWindow, delay / length) * (ta + (tb - ta) * tap.fraction);
    }
    sample = y;
}

} // namespace Mirren::Audio::DSP::Algorithm
