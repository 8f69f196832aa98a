// The squared-taper level: parameter, ramps and the frame arithmetic.
#include "Mirren/Audio/DSP/Filters/Level.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/UnityGainCopy.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

namespace Mirren::Audio::DSP::Filters
{
namespace
{
namespace LevelLocal
{

// Percent per second: a full sweep takes 80 ms, short enough for automation and long enough
// that a jump on the control does not click.
constexpr double kMaxSlope = 1250.0;

// Built once and shared by every CLevel. The default of 100 % matches the members' initial level
// of 1.0, so a new instance starts at unity gain.
[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    static const CParamInfos infos = []
    {
        DataModel::Objects::CMTSharedMetadata metadata;
        metadata.SetMaxSlope(kMaxSlope);
        CParamInfos result;
        result.Add(DataModel::Objects::CParamInfo(
            DataModel::Objects::kParamTypeReal, 0.0, 100.0, 100.0, "Level", "%", "",
            new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), nullptr,
            &metadata));
        return result;
    }();
    return infos;
}

} // namespace LevelLocal
} // namespace

// Sizes the work area for the full channel count both ways; Setup rebuilds it for the counts
// actually in use.
CLevel::CLevel(int32_t channelsCount) : processInfo(CreateWithConfigurations(channelsCount))
{
    SetInputParamsInfo(LevelLocal::GetParamsInfo());
    area.ConstructFilterChannelArrays<double>({channelsCount, channelsCount, 0});
}

const IConstFilterProductInfo* CLevel::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Level", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

void CLevel::UpdateInputs(const IConstFilterProperties& inputs) noexcept
{
    ReadValues(inputs.GetParamsValues(), 0);
    // Must follow ReadValues: the gain is the square of the level just read.
    Update();
}

void CLevel::ReadValues(const Containers::IConstValueVector<double>& values,
                        int32_t record) noexcept
{
    if (values.GetCount() != 1)
        return;
    // The same scale serves the level and its increments, so they can be added directly. 50 %
    // gives 0.5 and, once squared, a gain of 0.25.
    const double value = values.GetAt(0) * 0.01;
    if (record == 0)
        level = value;
    else
        levelIncrements[static_cast<size_t>(record) - 1] = value;
}

// order must stay below kMaxRampOrders, as the term added is levelIncrements[order].
void CLevel::StepValues(int32_t order) noexcept
{
    double& term = order == 0 ? level : levelIncrements[static_cast<size_t>(order) - 1];
    term += levelIncrements[static_cast<size_t>(order)];
}

void CLevel::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
}

void CLevel::ProcessBlock(const CProcessContext& context) noexcept
{
    // Both tests are needed: a block that starts at 1.0 with a ramp still has to change its gain
    // sample by sample.
    if (context.inputChanges == nullptr && level == 1.0)
    {
        CopyAtUnityGain(area, context);
        return;
    }
    TFrameLoop<double>::ProcessFrames(*this, area, context, *this);
}

void CLevel::LoadRamps(const IConstVariations& variations) noexcept
{
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        // Cleared before reading, so an order this block does not supply, or a vector of the wrong
        // size, cannot leave an earlier ramp running.
        levelIncrements[static_cast<size_t>(order) - 1] = 0.0;
        if (order <= variations.GetCount())
            ReadValues(variations.GetAt(order - 1), order);
    }
}

void CLevel::AdvanceRamps(int32_t orders) noexcept
{
    // From the highest order down, so each term grows by an already updated increment. Level 0.5
    // with increments 0.1 and 0.02 becomes 0.62 after one step at two orders; upwards it would be
    // 0.6.
    for (int32_t order = LimitRampOrders(orders) - 1; order >= 0; --order)
        StepValues(order);
}

// Scales the frame in place with the stored gain, so UpdateCoefficients has to run after a ramp
// step before the new level is heard.
void CLevel::ProcessFrame(double* channels) noexcept
{
    const int32_t outputs = area.GetOutputsCount();
    for (int32_t index = 0; index < outputs; ++index)
        channels[index] *= gain;
}

} // namespace Mirren::Audio::DSP::Filters
