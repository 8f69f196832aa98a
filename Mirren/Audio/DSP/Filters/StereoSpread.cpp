// The stereo spread: parameter, width law, ramps and the unity shortcut.
#include "Mirren/Audio/DSP/Filters/StereoSpread.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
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

namespace StereoSpreadLocal
{

// The exact double: with the float 0.01 widened, 0 % would stop a hair short of mono (k of
// -1 + 2.2e-8) and leak the side signal.
constexpr double kPercent = 0.01;
// Upper bound and default of Spread in one, and also the value OnInputsChanged subtracts, so the
// default setting lands on k = 0 and takes the copy path in ProcessBlock.
constexpr double kFullWidthPercent = 100.0;

[[nodiscard]] const CParamInfos& GetInputInfos()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(CParamInfo(kParamTypeReal, 0.0, kFullWidthPercent, kFullWidthPercent, "Spread",
                              "%", "",
                              new DataModel::Objects::CParamValueToText("%.0f", false, "{value}")));
        return result;
    }();
    return infos;
}

} // namespace StereoSpreadLocal
} // namespace

CStereoSpread::CStereoSpread()
{
    area.ConstructFilterChannelArrays<double>({2, 2, 0});
    SetInputParamsInfo(StereoSpreadLocal::GetInputInfos());
}

const IConstFilterProductInfo* CStereoSpread::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Stereo Spread", "1", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

const IProcessInfo* CStereoSpread::GetProcessInfo() const noexcept
{
    static const CIOConfiguration stereo(2, 2, "Stereo");
    static const CProcessInfo info(1, &stereo, 0);
    return &info;
}

void CStereoSpread::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    // A set of any other count leaves k as it was. A Spread of 50 gives k = (50 - 100) * 0.01 =
    // -0.5, and UpdateCoefficients then gives a norm of 1 / 1.5.
    if (values.GetCount() == 1)
        spreadTerms[0] =
            (values.GetAt(0) - StereoSpreadLocal::kFullWidthPercent) * StereoSpreadLocal::kPercent;
    UpdateCoefficients();
}

void CStereoSpread::UpdateCoefficients() noexcept
{
    // The divisor is at least 1, so no k can make it zero. For k from -1 to 0 the norm keeps equal
    // channels at their level: with k = -0.5 and both sides at 1, each becomes (1 + 0.5) / 1.5 =
    // 1.
    spreadNorm = 1.0 / (std::fabs(spreadTerms[0]) + 1.0);
}

void CStereoSpread::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
}

void CStereoSpread::ProcessBlock(const CProcessContext& context) noexcept
{
    // The exact comparison works because 100 - 100 is exactly 0. A block with changes must run the
    // loop even from k = 0, since the ramp can move k away from 0 within the block.
    if (context.inputChanges == nullptr && spreadTerms[0] == 0.0)
    {
        CopyAtUnityGain(area, context);
        return;
    }
    TFrameLoop<double>::ProcessFrames(*this, area, context, *this);
}

void CStereoSpread::LoadRamps(const IConstVariations& variations) noexcept
{
    // Steps carry no offset. An order the block lacks, or one that is not a single value,
    // holds the width still.
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        // Cleared first, so that a step left by an earlier block's ramp does not keep moving k.
        spreadTerms[order] = 0.0;
        if (order > variations.GetCount())
            continue;
        const Containers::IConstValueVector<double>& steps = variations.GetAt(order - 1);
        if (steps.GetCount() == 1)
            spreadTerms[order] = steps.GetAt(0) * StereoSpreadLocal::kPercent;
    }
}

void CStereoSpread::ProcessFrame(double* channels) noexcept
{
    // With fewer than two channels there is no pair to mix, so the frame stays as it is.
    if (area.GetChannelsCount() < 2)
        return;
    // Both inputs are read before either is written, because the second output needs the untouched
    // left sample. At k = -1 a pair of 1 and 0 becomes 0.5 and 0.5.
    const double k = spreadTerms[0];
    const double left = channels[0];
    const double right = channels[1];
    channels[0] = Algorithm::FlushDenormal((left - k * right) * spreadNorm);
    channels[1] = Algorithm::FlushDenormal((right - k * left) * spreadNorm);
}

} // namespace Mirren::Audio::DSP::Filters
