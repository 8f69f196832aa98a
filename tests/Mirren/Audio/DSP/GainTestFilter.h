// A frame-by-frame gain built on the base filter, for the tests of the base, the frame loop and
// the bypass manager: one ramped linear gain, a settable tail and latency, a published output
// level, and a record of which hooks ran in which order.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/DataModel/ParamInfo.h"

#include <array>
#include <cmath>

namespace Mirren::Audio::DSP::Testing
{

class CGainTestFilter : public CBaseCoreDSPFilter
{
public:
    static constexpr int kMaxRecorded = 64;

    // Main configuration inputs / outputs and, when withList is set, the list [1/1, 2/2].
    CGainTestFilter(int inputs = 2, int outputs = 2, int bits = 0, bool withList = true)
        : processInfo(inputs, outputs), areaSize{inputs, outputs, bits}
    {
        if (withList)
        {
            processInfo.AddIOConfiguration(CIOConfiguration(1, 1));
            processInfo.AddIOConfiguration(CIOConfiguration(2, 2));
        }
        inputParams.Add(DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, 0.0,
                                                       2.0, 1.0, "Gain"));
        outputParams.Add(DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, 0.0,
                                                        10.0, 0.0, "Level"));
        area.ConstructFilterChannelArrays<double>(areaSize);
    }
    CGainTestFilter(const CGainTestFilter& other) = default;

    [[nodiscard]] IFilter* Clone() const override { return new CGainTestFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override
    {
        static const CFilterProductInfo info("Tests", "Gain", "1.0", "", "", 13);
        return &info;
    }
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    [[nodiscard]] const IConstOutputParamsValues& GetOutputParamsValues() const override
    {
        return outputValues;
    }

    void SetTail(int32_t samples) { tail = samples; }
    // The base's: a change moves the latency revision, as a filter's own change does.
    using CBaseCoreDSPFilter::SetLatency;
    void SetAlwaysRequired(bool required) { alwaysRequired = required; }
    void SetSpillover(bool enabled) { spillover = enabled; }
    void SetMIDIBypass(bool enabled) { midiBypass = enabled; }
    [[nodiscard]] bool HasBypassSpillover() const noexcept override { return spillover; }
    [[nodiscard]] bool BypassesMIDI() const noexcept override { return midiBypass; }

    [[nodiscard]] int32_t GetInputChannels() const { return inputChannels; }
    [[nodiscard]] int32_t GetOutputChannels() const { return outputChannels; }
    [[nodiscard]] int32_t GetSelected() const { return GetSelectedIOConfiguration(); }
    [[nodiscard]] bool IsSilent() const { return IsInSilenceMode(); }
    [[nodiscard]] bool IsBypassed() const { return bypassed; }
    [[nodiscard]] CFilterChannelWorkArea& GetArea() { return area; }

    // The gain in force, and what the hooks saw.
    double gain = 1.0;
    double peak = 0.0;
    int setupCalls = 0;
    bool lastChanged = false;
    int inputsChangedCalls = 0;
    int processBlockCalls = 0;
    int silenceCalls = 0;
    int resetCalls = 0;
    // Sequence numbers of the last input change and the last reset.
    int sequence = 0;
    int inputsChangedAt = -1;
    int resetAt = -1;
    // The frames on which the coefficients were recomputed, and the frames as processed.
    std::array<int, kMaxRecorded> coefficientFrames{};
    int coefficientFramesCount = 0;
    std::array<double, kMaxRecorded> firstChannelFrames{};
    std::array<double, kMaxRecorded> lastChannelFrames{};
    int framesCount = 0;
    // The MIDI the last block carried: -1 for no input vector.
    int lastMIDIInputCount = -1;
    MIDI::IMIDITarget* lastMIDIOutput = nullptr;

    // The effect side of the frame loop.
    void LoadRamps(const IConstVariations& variations) noexcept
    {
        for (int order = 0; order < kMaxOrders; ++order)
            ramp[order + 1] = order < variations.GetCount() ? variations.GetAt(order).GetAt(0) : 0.0;
        ramp[0] = gain;
        frameInBlock = 0;
    }
    void ProcessFrame(double* channels) noexcept
    {
        if (framesCount < kMaxRecorded)
        {
            firstChannelFrames[framesCount] = channels[0];
            lastChannelFrames[framesCount] = channels[area.GetChannelsCount() - 1];
            ++framesCount;
        }
        for (int index = 0; index < area.GetOutputsCount(); ++index)
        {
            channels[index] *= gain;
            peak = std::max(peak, std::abs(channels[index]));
        }
    }
    void AdvanceRamps(int32_t orders) noexcept
    {
        for (int order = std::min(orders, kMaxOrders) - 1; order >= 0; --order)
            ramp[order] += ramp[order + 1];
        gain = ramp[0];
        ++frameInBlock;
    }
    void UpdateCoefficients() noexcept
    {
        if (coefficientFramesCount < kMaxRecorded)
            coefficientFrames[coefficientFramesCount++] = frameInBlock - 1;
    }

protected:
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override
    {
        gain = values.GetAt(0);
        ++inputsChangedCalls;
        inputsChangedAt = ++sequence;
    }
    void OnSilence(int32_t) noexcept override { ++silenceCalls; }
    void UpdateOutputValues() noexcept override
    {
        outputValues.SetAt(0, peak);
        peak = 0.0;
    }
    void Setup(const CFilterInitConfig&, bool changed) override
    {
        ++setupCalls;
        lastChanged = changed;
    }
    void ResetState() noexcept override
    {
        ++resetCalls;
        resetAt = ++sequence;
    }
    void ProcessBlock(const CProcessContext& context) noexcept override
    {
        ++processBlockCalls;
        lastMIDIInputCount = context.midiInput == nullptr ? -1 : context.midiInput->GetCount();
        lastMIDIOutput = context.midiOutput;
        TFrameLoop<double>::ProcessFrames(*this, area, context, *this);
    }
    [[nodiscard]] bool IsProcessingAlwaysRequired() const noexcept override
    {
        return alwaysRequired;
    }

private:
    static constexpr int kMaxOrders = 2;

    CProcessInfo processInfo;
    CFilterChannelWorkAreaSize areaSize;
    CFilterChannelWorkArea area;
    CParamsValues outputValues{1};
    std::array<double, kMaxOrders + 1> ramp{};
    int frameInBlock = 0;
    bool alwaysRequired = false;
    bool spillover = false;
    bool midiBypass = false;
};

} // namespace Mirren::Audio::DSP::Testing
