// What the tests of the modulation effects share: the output of a run of blocks collected with
// the input given by absolute sample index, and the steps of a change ramped and taken at once.
#pragma once

#include "tests/Support/EffectChecks.h"
#include "tests/Support/EffectTestDriver.h"
#include "tests/Support/TempoTransport.h"

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace Mirren::Testing
{

// Runs blocks of blockSize with input signal(channel, absolute sample) and returns output
// channel's samples in order.
inline std::vector<float> CollectOutput(CEffectTestDriver& driver, int blocks, int blockSize,
                                        const std::function<float(int, int)>& signal,
                                        int channel = 0)
{
    std::vector<float> result;
    result.reserve(static_cast<size_t>(blocks) * static_cast<size_t>(blockSize));
    for (int block = 0; block < blocks; ++block)
    {
        const int start = block * blockSize;
        driver.SetInputSignal([&signal, start](int ch, int sample)
                              { return signal(ch, start + sample); });
        driver.Process(blockSize);
        for (int sample = 0; sample < blockSize; ++sample)
            result.push_back(driver.Output(channel, sample));
    }
    return result;
}

// The amplitude of the sine of frequencyHz in samples[start, start + count), fitted by least
// squares over a sine and a cosine, so that the window need not hold whole periods.
inline double MeasureAmplitude(const std::vector<float>& samples, size_t start, size_t count,
                               double frequencyHz, double sampleRate)
{
    double ss = 0.0;
    double sc = 0.0;
    double cc = 0.0;
    double ys = 0.0;
    double yc = 0.0;
    const double step = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
    for (size_t index = start; index < start + count; ++index)
    {
        const double s = std::sin(step * static_cast<double>(index));
        const double c = std::cos(step * static_cast<double>(index));
        const double y = samples[index];
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += y * s;
        yc += y * c;
    }
    const double determinant = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / determinant;
    const double b = (yc * ss - ys * sc) / determinant;
    return std::hypot(a, b);
}

// A sine of unit amplitude at frequencyHz, by absolute sample index.
inline std::function<float(int, int)> UnitSine(double frequencyHz, double sampleRate)
{
    return [frequencyHz, sampleRate](int, int sample)
    {
        return static_cast<float>(
            std::sin(2.0 * std::numbers::pi * frequencyHz * sample / sampleRate));
    };
}

inline double ToDb(double amplitude)
{
    return 20.0 * std::log10(amplitude);
}

// A parameter's change over one block from the start settings, and the bound it must keep.
struct CRampCase
{
    const char* name;
    std::function<Audio::DSP::IFilter*()> make;
    std::vector<std::pair<int, double>> start;
    int param;
    double end;
    // Largest gain reached, and the largest change of the gain per sample while ramping.
    double maxGain;
    double maxGainStep;
};

// What one ramp case measured: the output's largest step ramped across a block and taken at
// once, and the bound a ramped change keeps: the sine's largest step at maxGain plus its
// amplitude times maxGainStep.
struct CRampSteps
{
    double ramped = 0.0;
    double jumped = 0.0;
    double bound = 0.0;
};

// For every case, from the sine's peak region, the steps of the change ramped across a block of
// blockSize and taken at once.
template<class Cases>
std::vector<CRampSteps> MeasureRampSteps(const Cases& cases, int blockSize, const CSine& sine)
{
    std::vector<CRampSteps> measured;
    for (const CRampCase& c : cases)
    {
        CRampSteps steps;
        for (const bool ramp : {true, false})
        {
            std::unique_ptr<Audio::DSP::IFilter> filter(c.make());
            CEffectTestDriver driver(*filter);
            for (const auto& [index, value] : c.start)
                driver.SetParam(index, value);
            driver.Initialize(-1, -1, blockSize);
            // Reach the sine's peak region, where a change of gain shows as a step.
            const double before = RunAndScan(driver, 1, 120, sine).lastOutput;
            driver.SetParam(c.param, c.end);
            (ramp ? steps.ramped : steps.jumped) =
                RunAndScan(
                    driver, 1, blockSize, [&sine](int ch, int s) { return sine(ch, s + 120); },
                    ramp, before)
                    .largestStep;
        }
        steps.bound = sine.LargestStep() * c.maxGain + sine.amplitude * c.maxGainStep;
        measured.push_back(steps);
    }
    return measured;
}

// A unit impulse at sample 0.
inline float UnitImpulse(int, int sample)
{
    return sample == 0 ? 1.0f : 0.0f;
}

} // namespace Mirren::Testing
