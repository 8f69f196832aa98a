// The wave shaper's parameters, transfer curve and oversampled processing.
#include "Mirren/Audio/DSP/Filters/SimpleWaveShaper.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Math/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeInteger;
using DataModel::Objects::kParamTypeReal;

namespace SimpleWaveShaperLocal
{

// Bends the signal through a curve with two movable breakpoints, at up to four times the host rate
// to hold down aliasing. OnInputsChanged writes the working values into element 0 of five ramp
// arrays, and UpdateTransferFunction turns those into the transfer object that ProcessFrame hands
// to the oversampler. Setup picks the number of doublings from the sample rate. LoadRamps and
// AdvanceRamps move the arrays per sample but leave transfer alone, so UpdateTransferFunction has
// to follow before a new value is heard.
constexpr int kShapeParam = 0;
constexpr int kSoftnessParam = 1;
constexpr int kRectifyParam = 2;
constexpr int kDriveParam = 3;
constexpr int kMixParam = 4;
constexpr int kParamsCount = 5;
constexpr int kConfiguredStages = 2;
constexpr int kStageOrder = 3;
constexpr uint8_t kSteepCoefficients = 1;
// The rate up to which the curve is oversampled: below it, as many doublings as reach it.
constexpr double kOversampledRateHz = 96000.0;

// Breakpoints (xLow, yLow), (xHigh, yHigh) and the value at 1 of each shape.
struct SShapeRow
{
    double xLow;
    double yLow;
    double xHigh;
    double yHigh;
    double yEnd;
};

// The row order matches the names in the "Shape" parameter, whose value is the index. Freak Out is
// the one that folds: it reaches 1 at 0.25, falls back to 0 at 0.75 and climbs to 1 again.
constexpr SShapeRow kShapes[] = {
    {0.0, 0.0, 0.75, 0.8, 1.0},  // Saturate
    {0.0, 0.0, 0.75, 1.0, 1.0},  // Clip
    {0.25, 1.0, 0.75, 0.0, 1.0}, // Freak Out
};
// UpdateTransferFunction limits its index with this count, so it grows and shrinks with the table.
constexpr int kShapesCount = 3;

[[nodiscard]] CParamInfo MakePercentInfo(const char* name, double defaultValue)
{
    return CParamInfo(kParamTypeReal, 0.0, 100.0, defaultValue, name, "%", "",
                      new CParamValueToText("%.0f", false, "{value}"));
}

[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    // The order of the Add calls has to agree with the index constants such as kShapeParam, which
    // the readers use.
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(CParamInfo(kParamTypeInteger, 0.0, 2.0, 1.0, "Shape", "", "",
                              new CEnumToText("Saturate;Clip;Freak Out", 0, false)));
        result.Add(MakePercentInfo("Softness", 100.0));
        result.Add(MakePercentInfo("Rectify", 0.0));
        result.Add(CParamInfo(kParamTypeReal, 0.0, 11.0, 0.0, "Drive", "", "",
                              new CParamValueToText("%.1f", false, "{value}")));
        result.Add(MakePercentInfo("Mix", 100.0));
        return result;
    }();
    return infos;
}

// Each drive step moves the breakpoints 6 dB further into the input.
[[nodiscard]] double ToDriveGain(double drive) noexcept
{
    // A drive of 1 gives about 0.5, and 11 gives -66 dB, about 0.0005. Adding drive values
    // multiplies their gains, so the same conversion also serves ramp steps.
    return Math::FunctionsLibrary::FromdB(-6.0 * drive);
}

} // namespace SimpleWaveShaperLocal
} // namespace

double CSimpleWaveShaper::CTransferFunction::Evaluate(double x) const noexcept
{
    // The curve is only evaluated for inputs from 0 up; negative input uses its mirror image,
    // which makes the shape odd before rectifying.
    double c = x >= 0.0 ? curve.Evaluate(x) : -curve.Evaluate(-x);
    // Scales the negative half alone: a scale of 1 keeps it, 0 removes it and -1 folds it up, so
    // -0.5 becomes 0.5.
    if (!(c >= 0.0))
        c *= negativeScale;
    const double sx = x >= 0.0 ? 1.0 : -1.0;
    const double sc = c >= 0.0 ? 1.0 : -1.0;
    // Mixes the magnitudes geometrically and the signs linearly. For x = 0.25, c = 1 and a mix of
    // 0.5 the result is 0.5 × 1 × 1 = 0.5. Mix 0 returns x and mix 1 returns c, also at zero,
    // because pow(0, 0) is 1. If the signs differ, a mix of 0.5 cancels to 0.
    return std::pow(std::abs(x), 1.0 - mix) * std::pow(std::abs(c), mix) * (sx + (sc - sx) * mix);
}

CSimpleWaveShaper::CSimpleWaveShaper(int32_t channelsCount)
    : processInfo(CreateWithConfigurations(channelsCount)),
      oversampler(channelsCount, SimpleWaveShaperLocal::kConfiguredStages)
{
    area.ConstructFilterChannelArrays<double>({channelsCount, channelsCount, 0});
    // A negative count is taken as no channels.
    transfer.channelCount = std::max(channelsCount, 0);
    activeStages = oversampler.GetActiveStages();
    SetInputParamsInfo(SimpleWaveShaperLocal::GetParamsInfo());
}

const IConstFilterProductInfo* CSimpleWaveShaper::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Wave Shaper", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

void CSimpleWaveShaper::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    transfer.channelCount = std::max(outputChannels, 0);
    oversampler.Configure(outputChannels, SimpleWaveShaperLocal::kConfiguredStages);
    int stages = 0;
    // Without a sample rate the stage count stays 0 and the division below is not reached.
    if (sampleRate > 0.0)
    {
        // Base-2 logarithm of the distance to the target rate. The lower limit of 1 keeps it from
        // going negative at higher rates.
        const double doublings =
            std::log(std::max(SimpleWaveShaperLocal::kOversampledRateHz / sampleRate, 1.0)) *
            (1.0 / std::log(2.0));
        // Adding 0.5 before the cut rounds to the nearest count: 48000 Hz gives 1, 44100 Hz gives
        // 1.12 and so 1, 32000 Hz gives 1.58 and so 2, and 96000 Hz gives 0. At 8000 Hz the limit
        // holds it at 2.
        stages = static_cast<int>(std::min(
            doublings + 0.5, static_cast<double>(SimpleWaveShaperLocal::kConfiguredStages)));
    }
    oversampler.SetStages(stages, SimpleWaveShaperLocal::kStageOrder,
                          SimpleWaveShaperLocal::kSteepCoefficients);
    // Read back from the oversampler rather than copied from stages, so ProcessFrame passes the
    // count that is really in force.
    activeStages = oversampler.GetActiveStages();
}

void CSimpleWaveShaper::ResetState() noexcept
{
    oversampler.ResetStates();
}

void CSimpleWaveShaper::OnInputsChanged(
    const Containers::IConstValueVector<double>& values) noexcept
{
    if (sampleRate == 0.0 || values.GetCount() != SimpleWaveShaperLocal::kParamsCount)
        return;
    // Kept unrounded so that a ramp can pass through fractions; UpdateTransferFunction picks the
    // row.
    shape[0] = values.GetAt(SimpleWaveShaperLocal::kShapeParam);
    softness[0] = values.GetAt(SimpleWaveShaperLocal::kSoftnessParam) * 0.01;
    // Runs from 0 to -2, which UpdateTransferFunction adds to 1: 0 % gives a scale of 1, 50 %
    // gives 0 and 100 % gives -1.
    rectify[0] = values.GetAt(SimpleWaveShaperLocal::kRectifyParam) * -0.02;
    driveGain[0] =
        SimpleWaveShaperLocal::ToDriveGain(values.GetAt(SimpleWaveShaperLocal::kDriveParam));
    mix[0] = values.GetAt(SimpleWaveShaperLocal::kMixParam) * 0.01;
    UpdateTransferFunction();
}

void CSimpleWaveShaper::UpdateTransferFunction() noexcept
{
    transfer.mix = mix[0];
    transfer.negativeScale = 1.0 + rectify[0];
    const double rounded = shape[0] + 0.5;
    int index = 0;
    // Limits are tested before the cast, since converting a double outside the range of int is
    // undefined. A shape of 1.4 selects row 1 and 1.5 selects row 2; negative values and NaN end
    // at row 0.
    if (rounded >= SimpleWaveShaperLocal::kShapesCount - 1)
        index = SimpleWaveShaperLocal::kShapesCount - 1;
    else if (rounded >= 0.0)
        index = static_cast<int>(rounded);
    const SimpleWaveShaperLocal::SShapeRow& row = SimpleWaveShaperLocal::kShapes[index];
    transfer.curve.SetCurve(row.xLow, row.yLow, row.xHigh, row.yHigh, softness[0], driveGain[0],
                            row.yEnd);
}

void CSimpleWaveShaper::ProcessBlock(const CProcessContext& context) noexcept
{
    TFrameLoop<double>::ProcessFrames(*this, area, context, *this);
}

void CSimpleWaveShaper::LoadRamps(const IConstVariations& variations) noexcept
{
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        // Neutral steps are written first, so an order that is absent or incomplete changes
        // nothing. For the drive gain, which is multiplied, neutral is 1; a 0 would collapse it on
        // the first frame.
        shape[order] = 0.0;
        softness[order] = 0.0;
        rectify[order] = 0.0;
        driveGain[order] = 1.0;
        mix[order] = 0.0;
        if (order > variations.GetCount())
            continue;
        const Containers::IConstValueVector<double>& steps = variations.GetAt(order - 1);
        if (steps.GetCount() != SimpleWaveShaperLocal::kParamsCount)
            continue;
        shape[order] = steps.GetAt(SimpleWaveShaperLocal::kShapeParam);
        softness[order] = steps.GetAt(SimpleWaveShaperLocal::kSoftnessParam) * 0.01;
        rectify[order] = steps.GetAt(SimpleWaveShaperLocal::kRectifyParam) * -0.02;
        driveGain[order] =
            SimpleWaveShaperLocal::ToDriveGain(steps.GetAt(SimpleWaveShaperLocal::kDriveParam));
        mix[order] = steps.GetAt(SimpleWaveShaperLocal::kMixParam) * 0.01;
    }
}

void CSimpleWaveShaper::AdvanceRamps(int32_t orders) noexcept
{
    AdvanceBySum(shape, orders);
    AdvanceBySum(softness, orders);
    AdvanceBySum(rectify, orders);
    // The drive ramp is linear in dB, so its gain is multiplied: a step of one drive unit halves
    // it per sample, roughly, where a sum would bend the ramp.
    AdvanceByProduct(driveGain, orders);
    AdvanceBySum(mix, orders);
}

void CSimpleWaveShaper::ProcessFrame(double* channels) noexcept
{
    // Works in place on the frame, with the curve as last set by UpdateTransferFunction.
    oversampler.Process(transfer, channels, activeStages);
}

} // namespace Mirren::Audio::DSP::Filters
