// Spectral measurements for the pitch effects' tests: an effect's outputs rendered through the
// test driver, the Hann-windowed DFT level and peak of a rendered channel, and the voice
// increment of a shift.
#pragma once

#include "tests/Support/EffectTestDriver.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace Mirren::Testing
{

// Every output channel of count samples rendered in blocks of blockSize, the input from
// signal(channel, absolute sample).
inline std::vector<std::vector<double>> RenderOutputs(CEffectTestDriver& driver, int count,
                                                      std::function<float(int, int)> signal,
                                                      int blockSize = 256)
{
    std::vector<std::vector<double>> outputs(static_cast<size_t>(driver.GetOutputsCount()));
    for (int start = 0; start < count; start += blockSize)
    {
        driver.SetInputSignal([signal, start](int channel, int sample)
                              { return signal(channel, start + sample); });
        driver.Process(blockSize);
        for (int channel = 0; channel < driver.GetOutputsCount(); ++channel)
        {
            for (int sample = 0; sample < blockSize; ++sample)
                outputs[static_cast<size_t>(channel)].push_back(driver.Output(channel, sample));
        }
    }
    return outputs;
}

// A sine of frequency (Hz) at sampleRate, the same on every channel.
inline std::function<float(int, int)> Sine(double frequency, double sampleRate,
                                           double amplitude = 0.5)
{
    return [=](int, int sample)
    {
        return static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * frequency * sample / sampleRate));
    };
}

// The Hann-windowed spectrum of one stretch of a rendered channel, read at any frequency.
class CSpectrum
{
public:
    CSpectrum(const std::vector<double>& samples, int first, int length, double sampleRate)
        : windowed(static_cast<size_t>(length)), sampleRate(sampleRate)
    {
        for (int n = 0; n < length; ++n)
        {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / length);
            windowed[static_cast<size_t>(n)] = samples[static_cast<size_t>(first + n)] * hann;
        }
    }

    // The magnitude at frequency, scaled so that a sine of amplitude a reads about a.
    [[nodiscard]] double LevelAt(double frequency) const
    {
        const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
        const double stepRe = std::cos(w);
        const double stepIm = -std::sin(w);
        double phasorRe = 1.0;
        double phasorIm = 0.0;
        double re = 0.0;
        double im = 0.0;
        for (size_t n = 0; n < windowed.size(); ++n)
        {
            re += windowed[n] * phasorRe;
            im += windowed[n] * phasorIm;
            const double nextRe = phasorRe * stepRe - phasorIm * stepIm;
            phasorIm = phasorRe * stepIm + phasorIm * stepRe;
            phasorRe = nextRe;
        }
        return std::sqrt(re * re + im * im) * 4.0 / static_cast<double>(windowed.size());
    }

    // The frequency of the largest magnitude between low and high: a scan in steps of 1 %,
    // refined in steps of 0.05 % around the best.
    [[nodiscard]] double PeakFrequency(double low, double high) const
    {
        double best = low;
        double bestLevel = -1.0;
        const auto scan = [&](double from, double to, double factor)
        {
            for (double f = from; f <= to; f *= factor)
            {
                const double level = LevelAt(f);
                if (level > bestLevel)
                {
                    bestLevel = level;
                    best = f;
                }
            }
        };
        scan(low, high, 1.01);
        const double centre = best;
        scan(centre / 1.012, centre * 1.012, 1.0005);
        return best;
    }

private:
    std::vector<double> windowed;
    double sampleRate;
};

// A pitch-shift voice's increment for a shift in semitones: 1 minus the ratio of frequencies.
inline double VoiceIncrement(double semitones)
{
    return 1.0 - std::pow(2.0, semitones / 12.0);
}

} // namespace Mirren::Testing
