// What the tests of the delay effects share: impulse responses through the effect test driver
// and the spill-over run through the bypass manager.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/FilterBypassManager.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "tests/Support/EffectTestDriver.h"
#include "tests/Support/TempoTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Mirren::Testing
{

// The outputs of channel for samplesCount samples of blocks of blockSize, input from
// signal(channel, absolute sample); later blocks of the driver go on with the signal's last
// block.
inline std::vector<float> Record(CEffectTestDriver& driver, int samplesCount,
                                 const std::function<float(int, int)>& signal, int channel = 0,
                                 int blockSize = 512)
{
    std::vector<float> result;
    result.reserve(static_cast<size_t>(samplesCount));
    for (int start = 0; start < samplesCount; start += blockSize)
    {
        const int count = std::min(blockSize, samplesCount - start);
        // A copy: the driver keeps the signal for later blocks.
        driver.SetInputSignal([signal, start](int c, int sample)
                              { return signal(c, start + sample); });
        driver.Process(count);
        for (int sample = 0; sample < count; ++sample)
            result.push_back(driver.Output(channel, sample));
    }
    return result;
}

// Channel 0 of count samples of zeros on channels inputs through filter's Process in one
// block, without the driver (which would initialise the filter): for clones.
inline std::vector<float> ProcessSilentInput(Audio::DSP::IFilter& filter, int channels,
                                             int count)
{
    Audio::DSP::CDynamicAudioStreams inputs;
    Audio::DSP::CDynamicAudioStreams outputs;
    inputs.SetCount(channels, false);
    outputs.SetCount(channels, false);
    for (int channel = 0; channel < channels; ++channel)
    {
        inputs.GetVector()[channel].SetSamplesCount(count, false);
        outputs.GetVector()[channel].SetSamplesCount(count, false);
        std::fill_n(inputs.GetVector()[channel].GetData(), count, 0.0f);
    }
    Audio::DSP::CProcessContext context{&inputs, &outputs, count};
    filter.Process(context);
    const float* data = outputs.GetAt(0).GetData();
    return std::vector<float>(data, data + count);
}

// A unit impulse at sample 0 of channel 0 (and of every channel when allChannels).
inline std::function<float(int, int)> Impulse(bool allChannels = false)
{
    return [allChannels](int channel, int sample)
    { return sample == 0 && (allChannels || channel == 0) ? 1.0f : 0.0f; };
}

// What one spill-over run measured: the spill-over the bypassed effect reports, its tail
// length, the largest difference from the expected output, the energy of the reference's tail
// and the number of blocks the bypassed effect computed.
struct CSpilloverRun
{
    bool reportedSpillover = false;
    int32_t tail = 0;
    double largestError = 0.0;
    double tailEnergy = 0.0;
    int computedBlocks = 0;
};

// Spill-over through the bypass manager, run with spill-over on and then off. make builds the
// effect; configure requests, before initialisation, settings under which it rings with a finite
// tail, and spill-over on or off. Both copies hear a burst, then the bypassed one passes a
// constant input while the reference hears silence: with spill-over the output should be that
// input plus the reference's tail, without it the input alone.
constexpr int kSpilloverBlock = 256;
inline CSpilloverRun MeasureSpillover(const std::function<Audio::DSP::IFilter*()>& make,
                                      const std::function<void(CEffectTestDriver&, bool)>& configure,
                                      bool spillover)
{
    constexpr int kBlock = kSpilloverBlock;
    constexpr float kPassed = 0.125f;
    CSpilloverRun run;
    std::unique_ptr<Audio::DSP::IFilter> reference(make());
    std::unique_ptr<Audio::DSP::IFilter> bypassed(make());
    CEffectTestDriver referenceDriver(*reference);
    configure(referenceDriver, spillover);
    referenceDriver.Initialize(1, 1, kBlock);
    Audio::DSP::CFilterBypassManager manager;
    {
        CEffectTestDriver setup(*bypassed);
        configure(setup, spillover);
        setup.Initialize(1, 1, kBlock);
    }
    run.reportedSpillover = bypassed->HasBypassSpillover();
    manager.Initialize(bypassed.get(), CEffectTestDriver::kSampleRate, kBlock);
    Audio::DSP::CDynamicAudioStreams inputs;
    Audio::DSP::CDynamicAudioStreams outputs;
    inputs.SetCount(1, false);
    outputs.SetCount(1, false);
    inputs.GetVector()[0].SetSamplesCount(kBlock, false);
    outputs.GetVector()[0].SetSamplesCount(kBlock, false);
    const auto burst = [](int, int sample) { return sample < 64 ? 0.5f : 0.0f; };
    referenceDriver.SetInputSignal(burst);
    referenceDriver.Process(kBlock);
    for (int sample = 0; sample < kBlock; ++sample)
        inputs.GetVector()[0].GetData()[sample] = burst(0, sample);
    Audio::DSP::CProcessContext context{&inputs, &outputs, kBlock};
    manager.Process(context);

    manager.SetBypass(true);
    referenceDriver.SetInputSignal([](int, int) { return 0.0f; });
    for (int sample = 0; sample < kBlock; ++sample)
        inputs.GetVector()[0].GetData()[sample] = kPassed;
    run.tail = bypassed->GetTailLength();
    const int blocks = std::max(run.tail, 0) / kBlock + 4;
    for (int block = 0; block < blocks; ++block)
    {
        referenceDriver.Process(kBlock);
        manager.Process(context);
        run.computedBlocks += manager.IsFullyBypassed() ? 0 : 1;
        for (int sample = 0; sample < kBlock; ++sample)
        {
            const float ringing = referenceDriver.Output(0, sample);
            const float expected = kPassed + (spillover ? ringing : 0.0f);
            run.tailEnergy += double(ringing) * ringing;
            run.largestError = std::max(
                run.largestError, std::fabs(double(outputs.GetAt(0).GetData()[sample]) - expected));
        }
    }
    return run;
}

} // namespace Mirren::Testing
