// A small frame-by-frame effect in double precision for the tests of the effect skeleton: one
// additive ramped level, the frames as the effect saw them, and a count of processed blocks.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"
#include "Mirren/DataModel/ParamInfo.h"

#include <vector>

namespace Mirren::Audio::DSP::Filters::FrameProbes
{

class CFrameProbeEffect : public CBaseCoreDSPFilter
{
public:
    // One parameter "Level", -10 to 10, default 1, applied as a factor to every output.
    explicit CFrameProbeEffect(int channels) : processInfo(CreateWithConfigurations(channels))
    {
        inputParams.Add(DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, -10.0,
                                                       10.0, 1.0, "Level"));
        area.ConstructFilterChannelArrays<double>({channels, channels, 0});
    }
    CFrameProbeEffect(const CFrameProbeEffect& other) = default;

    [[nodiscard]] IFilter* Clone() const override { return new CFrameProbeEffect(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override
    {
        static const CFilterProductInfo info("Tests", "Frame Probe", "1.0", "", "", 13);
        return &info;
    }
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // Every frame of every block as it reached the frame function, channel-major per frame.
    std::vector<std::vector<double>> frames;
    int processBlockCalls = 0;
    TRampTerms<double> level{1.0, 0.0, 0.0};

    void LoadRamps(const IConstVariations& variations) noexcept
    {
        for (int order = 1; order <= kMaxRampOrders; ++order)
            level[order] =
                order <= variations.GetCount() ? variations.GetAt(order - 1).GetAt(0) : 0.0;
    }
    void ProcessFrame(double* channels) noexcept
    {
        frames.emplace_back(channels, channels + area.GetChannelsCount());
        for (int index = 0; index < area.GetOutputsCount(); ++index)
            channels[index] *= level[0];
    }
    void AdvanceRamps(int32_t orders) noexcept { AdvanceBySum(level, orders); }
    void UpdateCoefficients() noexcept {}

protected:
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override
    {
        level[0] = values.GetAt(0);
    }
    void Setup(const CFilterInitConfig&, bool) override
    {
        area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    }
    void ProcessBlock(const CProcessContext& context) noexcept override
    {
        ++processBlockCalls;
        TFrameLoop<double>::ProcessFrames(*this, area, context, *this);
    }

private:
    CProcessInfo processInfo;
    CFilterChannelWorkArea area;
};

} // namespace Mirren::Audio::DSP::Filters::FrameProbes
