// The bit crusher's parameters, quantiser and rate reduction.
#include "Mirren/Audio/DSP/Filters/SimpleBitCrusher.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/LinearPositionMapper.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CLinearPositionMapper;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::kParamTypeInteger;

namespace SimpleBitCrusherLocal
{

// Rounds each sample to an amplitude grid and then passes it through its channel's rate reducer.
// OnInputsChanged turns a parameter set into quantizerScale and the reducers' stages and order.
// Within a block only the bit depth moves: LoadRamps takes its increments, AdvanceRamps adds them
// and UpdateCoefficients renews the scale. Setup comes before the settings, because it creates the
// reducers and computes the rateOffset that OnInputsChanged adds to the stages.
constexpr int kBitDepthParam = 0;
constexpr int kDecimationParam = 1;
constexpr int kAntiAliasParam = 2;
constexpr int kParamsCount = 3;
constexpr int kMaxAntiAliasOrder = 6;
constexpr double kReferenceRateHz = 44100.0;
// Both limits are exact in double, so a value clamped to them always fits the cast to int32_t.
constexpr double kInt32Min = -2147483648.0;
constexpr double kInt32Max = 2147483647.0;

[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        // The 32 texts match the range 1 to 32, so "Off" belongs to 32, the value at which
        // GetScaleForBits returns kNoQuantization.
        result.Add(CParamInfo(
            kParamTypeInteger, 1.0, 32.0, 32.0, "Bit Depth", "", "",
            new CEnumToText("1 bit;2 bits;3 bits;4 bits;5 bits;6 bits;7 bits;8 bits;9 bits;10 "
                            "bits;11 bits;12 bits;13 bits;14 bits;15 bits;16 bits;17 bits;18 "
                            "bits;19 bits;20 bits;21 bits;22 bits;23 bits;24 bits;25 bits;26 "
                            "bits;27 bits;28 bits;29 bits;30 bits;31 bits;Off",
                            1, false)));
        // The knob runs from the lowest rate to none, so turning it up brightens the sound.
        result.Add(CParamInfo(
            kParamTypeInteger, 0.0, 7.0, 0.0, "Decimation", "", "",
            new CEnumToText("None;~20kHz;~10kHz;~5kHz;~3kHz;~1.5kHz;~700Hz;~300Hz", 0, false),
            new CLinearPositionMapper(kParamTypeInteger, 7.0, 0.0)));
        result.Add(
            CParamInfo(kParamTypeInteger, 0.0, 6.0, 0.0, "Anti Alias", "", "",
                       new CEnumToText("None;Weak;Light;Normal;Medium;Strong;Full", 0, false)));
        return result;
    }();
    return infos;
}

// x + 0.5 truncated toward zero, held to lowest .. highest first so that no value (NaN
// included, which gives lowest) leaves the int range.
[[nodiscard]] int RoundHeld(double x, int lowest, int highest) noexcept
{
    // 3.6 becomes 4.1 and gives 4; 3.4 becomes 3.9 and gives 3.
    const double rounded = x + 0.5;
    if (!(rounded >= lowest))
        return lowest;
    if (rounded >= highest)
        return highest;
    return static_cast<int>(rounded);
}

} // namespace SimpleBitCrusherLocal
} // namespace

CSimpleBitCrusher::CSimpleBitCrusher(int32_t channelsCount)
    : processInfo(CreateWithConfigurations(channelsCount))
{
    area.ConstructFilterChannelArrays<double>({channelsCount, channelsCount, 0});
    SetInputParamsInfo(SimpleBitCrusherLocal::GetParamsInfo());
}

const IConstFilterProductInfo* CSimpleBitCrusher::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Bit Crusher", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

double CSimpleBitCrusher::Quantize(double v, double scale) noexcept
{
    // The marker cannot collide with a real scale, as GetScaleForBits otherwise returns 1 to 2^30,
    // all positive.
    if (scale == kNoQuantization)
        return v;
    // The half takes the sign of v because the cast truncates toward zero. At 8 bits the scale is
    // 128: 0.3 gives 38.9, then 38, then 0.296875, and -0.3 gives the exact mirror image.
    const double half = v >= 0.0 ? 0.5 : -0.5;
    double t = scale * v + half;
    // Must come before the clamp, which lets NaN through; casting NaN to an integer is undefined.
    // Infinities are left to the clamp.
    if (std::isnan(t))
        t = 0.0;
    t = std::clamp(t, SimpleBitCrusherLocal::kInt32Min, SimpleBitCrusherLocal::kInt32Max);
    return static_cast<double>(static_cast<int32_t>(t)) / scale;
}

double CSimpleBitCrusher::GetScaleForBits(double bits) noexcept
{
    const int rounded = SimpleBitCrusherLocal::RoundHeld(bits, 1, 32);
    if (rounded >= 32)
        return kNoQuantization;
    // 8 bits give 128, 1 bit gives 1, which leaves whole numbers only. As a power of two, the
    // scale makes the division in Quantize exact.
    return std::ldexp(1.0, rounded - 1);
}

void CSimpleBitCrusher::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    // The limit at 0 keeps a negative count from turning into a huge size_t.
    reducers.resize(static_cast<size_t>(std::max(outputChannels, 0)));
    // Halvings that keep a setting near the same frequency at other rates: 88.2 and 96 kHz
    // one more, 11.025 kHz one fewer.
    rateOffset = 0;
    if (sampleRate > 0.0)
    {
        // The base-2 logarithm of the ratio to 44.1 kHz. 96 kHz gives 1.12, then 1.62 and an
        // offset of 1; 48 kHz gives 0.12, then 0.62 and 0. The cast truncates toward zero, so
        // 22.05 kHz gives -0.5 and also 0.
        const double octaves =
            std::log(sampleRate * (1.0 / SimpleBitCrusherLocal::kReferenceRateHz)) *
            (1.0 / std::log(2.0));
        rateOffset = static_cast<int>(std::clamp(octaves + 0.5, -64.0, 64.0));
    }
}

void CSimpleBitCrusher::ResetState() noexcept
{
    for (Algorithm::CRateReducer& reducer : reducers)
        reducer.Reset();
}

void CSimpleBitCrusher::OnInputsChanged(
    const Containers::IConstValueVector<double>& values) noexcept
{
    if (sampleRate == 0.0 || values.GetCount() != SimpleBitCrusherLocal::kParamsCount)
        return;
    bitDepth[0] = values.GetAt(SimpleBitCrusherLocal::kBitDepthParam);
    quantizerScale = GetScaleForBits(bitDepth[0]);
    int stages = SimpleBitCrusherLocal::RoundHeld(
        values.GetAt(SimpleBitCrusherLocal::kDecimationParam), -64, 64);
    // "None" stays none at any sample rate. Otherwise setting 3 becomes 4 stages at 96 kHz, and
    // setting 1 becomes 0 at 11.025 kHz.
    if (stages != 0)
        stages += rateOffset;
    // Needed after the offset is added, as the sum can leave the range at either end.
    stages = std::clamp(stages, 0, Algorithm::CRateReducer::kMaxStages);
    const int order =
        SimpleBitCrusherLocal::RoundHeld(values.GetAt(SimpleBitCrusherLocal::kAntiAliasParam), 0,
                                         SimpleBitCrusherLocal::kMaxAntiAliasOrder);
    for (Algorithm::CRateReducer& reducer : reducers)
        reducer.SetStages(stages, order);
}

void CSimpleBitCrusher::ProcessBlock(const CProcessContext& context) noexcept
{
    TFrameLoop<double>::ProcessFrames(*this, area, context, *this);
}

void CSimpleBitCrusher::LoadRamps(const IConstVariations& variations) noexcept
{
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        // Cleared first, so an order that is absent or has an incomplete set adds nothing, instead
        // of keeping the last block's increment.
        bitDepth[order] = 0.0;
        if (order > variations.GetCount())
            continue;
        // Entry 0 holds the first-order increments, hence the shift by one.
        const Containers::IConstValueVector<double>& steps = variations.GetAt(order - 1);
        if (steps.GetCount() == SimpleBitCrusherLocal::kParamsCount)
            bitDepth[order] = steps.GetAt(SimpleBitCrusherLocal::kBitDepthParam);
    }
}

void CSimpleBitCrusher::AdvanceRamps(int32_t orders) noexcept
{
    AdvanceBySum(bitDepth, orders);
}

void CSimpleBitCrusher::UpdateCoefficients() noexcept
{
    // The ramped depth takes fractional values, but the scale still moves in whole bits: 8.4 gives
    // 128, 8.5 already 256.
    quantizerScale = GetScaleForBits(bitDepth[0]);
}

void CSimpleBitCrusher::ProcessFrame(double* channels) noexcept
{
    const size_t count = reducers.size();
    for (size_t index = 0; index < count; ++index)
    {
        // Quantising comes before the rate reduction, so results of the reducer's filters may lie
        // between the grid steps.
        const double quantized = Quantize(channels[index], quantizerScale);
        channels[index] = Algorithm::FlushDenormal(reducers[index].Process(quantized));
    }
}

} // namespace Mirren::Audio::DSP::Filters
