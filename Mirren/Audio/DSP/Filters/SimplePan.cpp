// The pan: parameter, balance law, ramps and the unity shortcut.
#include "Mirren/Audio/DSP/Filters/SimplePan.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/Filters/ConstantGainBlock.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/UnityGainCopy.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <cmath>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::kParamTypeReal;

namespace SimplePanLocal
{

// The exact double: with the float 0.01 widened, ±100 % would stop a hair short of the end
// (|p| of 1 - 2.2e-8) and leak the far side instead of silencing it.
constexpr double kPercent = 0.01;

[[nodiscard]] const CParamInfos& GetInputInfos()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(
            CParamInfo(kParamTypeReal, -100.0, 100.0, 0.0, "Pan", "%", "",
                       new DataModel::Objects::CParamValueToText("%+.0f", false, "{value}")));
        return result;
    }();
    return infos;
}

} // namespace SimplePanLocal
} // namespace

CSimplePan::CSimplePan()
{
    // Gives the work area a stereo shape from construction on; Setup replaces it with the
    // configured channel counts.
    area.ConstructFilterChannelArrays<float>({2, 2, 0});
    SetInputParamsInfo(SimplePanLocal::GetInputInfos());
}

const IConstFilterProductInfo* CSimplePan::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Pan", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

const IProcessInfo* CSimplePan::GetProcessInfo() const noexcept
{
    static const CProcessInfo info(2, 2);
    return &info;
}

void CSimplePan::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    // A set that arrives before the sample rate is known is dropped, not stored, and an empty one
    // leaves the position and both gains as they were.
    if (sampleRate == 0.0 || values.GetCount() < 1)
        return;
    panTerms[0] = values.GetAt(0) * SimplePanLocal::kPercent;
    UpdateGains();
}

void CSimplePan::UpdateGains() noexcept
{
    const double position = panTerms[0];
    // Dividing by 1 + |p| brings the nearer side to unity. For p = 0.5 the norm is 2/3, so left is
    // 0.5 * 2/3 = 0.33 and right 1.5 * 2/3 = 1; for p = -1 left is 2 * 0.5 = 1 and right 0.
    const double norm = 1.0 / (std::fabs(position) + 1.0);
    leftGain = Algorithm::FlushDenormal(static_cast<float>((1.0 - position) * norm));
    rightGain = Algorithm::FlushDenormal(static_cast<float>((1.0 + position) * norm));
}

void CSimplePan::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<float>({inputChannels, outputChannels, 0});
}

void CSimplePan::ProcessBlock(const CProcessContext& context) noexcept
{
    // The centre alone is not enough for the shortcut: a block with input changes may start at 0
    // and then move away from it.
    if (context.inputChanges == nullptr && panTerms[0] == 0.0)
    {
        CopyAtUnityGain(area, context);
        return;
    }
    // A frame scales only a pair; any other layout passes its samples untouched.
    ProcessAtSteadyFactors(*this, area, context, *this, area.GetOutputsCount() == 2,
                           [this](int32_t channel) { return channel == 0 ? leftGain : rightGain; });
}

bool CSimplePan::GetSteadyAction(CGainStageAction& action,
                                 std::span<double> factors) const noexcept
{
    // Uses the same centre test, pair test and gain choice as ProcessBlock, so the described
    // action matches what the block would do. Change the two together.
    return DescribeSteadyFactors(
        area, panTerms[0] == 0.0, area.GetOutputsCount() == 2,
        [this](int32_t channel) { return channel == 0 ? leftGain : rightGain; }, action, factors);
}

void CSimplePan::LoadRamps(const IConstVariations& variations) noexcept
{
    // An order the block lacks, or one without a value, holds the position still.
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        // Cleared before anything is read, because a step left from an earlier ramp would
        // otherwise keep moving the position. Entry 0, the position itself, is not touched here.
        panTerms[order] = 0.0;
        if (order > variations.GetCount())
            continue;
        const Containers::IConstValueVector<double>& steps = variations.GetAt(order - 1);
        // Steps take the same percent scaling as the position, so a step of 1 % adds 0.01 to p.
        if (steps.GetCount() >= 1)
            panTerms[order] = steps.GetAt(0) * SimplePanLocal::kPercent;
    }
}

void CSimplePan::ProcessFrame(float* channels) noexcept
{
    // With one output there is no channels[1] to write, and the sample has to pass unchanged.
    if (area.GetOutputsCount() < 2)
        return;
    // Uses the gains as UpdateGains last left them; during a ramp UpdateCoefficients is what
    // refreshes them from the moved position.
    channels[0] = Algorithm::FlushDenormal(leftGain * channels[0]);
    channels[1] = Algorithm::FlushDenormal(rightGain * channels[1]);
}

} // namespace Mirren::Audio::DSP::Filters
