// What the tests of the package's chains share: a chain's measured frequency response, the
// descriptions they publish, and a clone run side by side with its source.
#pragma once

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Testing
{

using ParamSettings = std::vector<std::pair<int, double>>;

inline constexpr int kBlockSize = 512;

// The first samples of the filter's answer on channel 0 to a unit impulse, mono, at the driver's
// rate, with settings applied before the set-up.
inline std::vector<float> ImpulseResponse(Audio::DSP::IFilter& filter,
                                          const ParamSettings& settings, int blocks)
{
    CEffectTestDriver driver(filter);
    for (const auto& [index, value] : settings)
        driver.SetParam(index, value);
    driver.Initialize(1, 1, kBlockSize, 0);
    std::vector<float> response;
    for (int block = 0; block < blocks; ++block)
    {
        driver.SetInputSignal([block](int, int sample)
                              { return block == 0 && sample == 0 ? 1.0f : 0.0f; });
        driver.Process(kBlockSize);
        for (int sample = 0; sample < kBlockSize; ++sample)
            response.push_back(driver.Output(0, sample));
    }
    return response;
}

// The magnitude of the response at hz, in dB.
inline double MagnitudeDb(const std::vector<float>& response, double hz)
{
    const double w = 2.0 * std::numbers::pi * hz / CEffectTestDriver::kSampleRate;
    std::complex<double> sum;
    for (size_t n = 0; n < response.size(); ++n)
        sum += static_cast<double>(response[n]) * std::polar(1.0, -w * static_cast<double>(n));
    return 20.0 * std::log10(std::abs(sum));
}

inline std::string Text(const DataModel::Objects::IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText()->ValueToText(value, &text);
    std::string result = text == nullptr ? "" : text;
    delete[] text;
    return result;
}

inline std::vector<std::string> InputNames(const Audio::DSP::IFilter& filter)
{
    std::vector<std::string> names;
    const auto& infos = filter.GetInputParamsInfo();
    for (int index = 0; index < infos.GetCount(); ++index)
        names.emplace_back(infos.GetAt(index).GetName());
    return names;
}

// The (inputs, outputs) of every configuration the filter offers, in order.
inline std::vector<std::pair<int, int>> Configurations(const Audio::DSP::IFilter& filter)
{
    std::vector<std::pair<int, int>> result;
    const Audio::DSP::IProcessInfo* info = filter.GetProcessInfo();
    if (info == nullptr)
        return result;
    const auto& configurations = info->GetIOConfigurations();
    for (int index = 0; index < configurations.GetCount(); ++index)
    {
        const auto& configuration = configurations.GetAt(index);
        result.emplace_back(configuration.GetInputsInfo().GetCount(),
                            configuration.GetOutputsInfo().GetCount());
    }
    return result;
}

// 1 in / 1 out up to n in / n out.
inline std::vector<std::pair<int, int>> SquareConfigurations(int n)
{
    std::vector<std::pair<int, int>> result;
    for (int k = 1; k <= n; ++k)
        result.emplace_back(k, k);
    return result;
}

inline std::vector<std::string> CurveNames(const Audio::DSP::IFilter& filter)
{
    std::vector<std::string> names;
    const auto& infos = filter.GetOutputCurvesInfo();
    for (int index = 0; index < infos.GetCount(); ++index)
        names.emplace_back(infos.GetAt(index).GetName());
    return names;
}

// What a clone of source, made after source ran a few blocks with settings, and a fresh run of
// source with the same settings wrote: every sample of every channel of the 2-channel
// configuration, block after block. isCloned is false (and the runs empty) when Clone gave
// nothing.
struct SCloneRuns
{
    bool isCloned = false;
    std::vector<float> original;
    std::vector<float> clone;
};

inline SCloneRuns RunSourceAndClone(Audio::DSP::IFilter& source, const ParamSettings& settings)
{
    const auto signal = [](int channel, int sample)
    { return static_cast<float>(0.6 * std::sin(0.013 * sample + channel) * std::cos(0.0007 * sample)); };
    {
        CEffectTestDriver warmUp(source);
        warmUp.Initialize(2, 2, kBlockSize, 1);
        warmUp.SetInputSignal(signal);
        for (int block = 0; block < 4; ++block)
            warmUp.Process(kBlockSize);
    }
    SCloneRuns runs;
    std::unique_ptr<Audio::DSP::IFilter> clone(source.Clone());
    if (clone == nullptr)
        return runs;
    runs.isCloned = true;
    CEffectTestDriver original(source);
    CEffectTestDriver copy(*clone);
    for (const auto& [index, value] : settings)
    {
        original.SetParam(index, value);
        copy.SetParam(index, value);
    }
    original.Initialize(2, 2, kBlockSize, 1);
    copy.Initialize(2, 2, kBlockSize, 1);
    for (int block = 0; block < 16; ++block)
    {
        const int offset = block * kBlockSize;
        const auto blockSignal = [&signal, offset](int channel, int sample)
        { return signal(channel, offset + sample); };
        original.SetInputSignal(blockSignal);
        copy.SetInputSignal(blockSignal);
        original.Process(kBlockSize);
        copy.Process(kBlockSize);
        for (int channel = 0; channel < 2; ++channel)
            for (int sample = 0; sample < kBlockSize; ++sample)
            {
                runs.original.push_back(original.Output(channel, sample));
                runs.clone.push_back(copy.Output(channel, sample));
            }
    }
    return runs;
}

} // namespace Mirren::Testing
