// The wave shaper chain: its three stages and the slope that switches the low-pass stage.
#include "Mirren/Audio/Plugin/BuiltInPackage/WaveShaperWithFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/ButterworthLowPassFilter.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/Level.h"
#include "Mirren/Audio/DSP/Filters/SimpleWaveShaper.h"
#include "Mirren/DataModel/ParamInfo.h"

namespace
{

namespace Filters = Mirren::Audio::DSP::Filters;

constexpr int32_t kChainStages = 3;
constexpr int32_t kMaxFilterOrder = 4;
// Low-pass inputs.
constexpr int32_t kLowPassFrequency = 0;
constexpr int32_t kLowPassSlope = 1;

// The low-pass stage runs while its slope is not 0; not a number counts as 0.
[[nodiscard]] bool IsSlopeSet(double value)
{
    return value < 0.0 || value > 0.0;
}

} // namespace

CWaveShaperWithFilter::CWaveShaperWithFilter(int32_t channelsCount) : CFilterChain(kChainStages)
{
    ReserveMappings(kChainStages);
    static_cast<void>(AddFilter(new Filters::CSimpleWaveShaper(channelsCount)));
    static_cast<void>(AddLastFilterMappings(nullptr, nullptr));

    Filters::CButterworthLowPassFilter::Create create;
    create.channelsCount = channelsCount;
    create.maxOrder = kMaxFilterOrder;
    const int32_t lowPass = AddFilter(new Filters::CButterworthLowPassFilter(create));
    const int32_t slope = AddLastFilterParamMapping(kLowPassSlope, "Filter ", nullptr, nullptr);
    SetLastFilterBypassParam(slope, &IsSlopeSet);
    // The low-pass filter's own description, with its own default cutoff, under a new name.
    Mirren::DataModel::Objects::CParamInfo cutoff(
        GetFilter(lowPass)->GetInputParamsInfo().GetAt(kLowPassFrequency));
    cutoff.SetName("Filter Cutoff");
    static_cast<void>(AddLastFilterParamMapping(kLowPassFrequency, &cutoff));

    static_cast<void>(AddFilter(new Filters::CLevel(channelsCount)));
    static_cast<void>(AddLastFilterMappings("Out ", nullptr));

    static const Mirren::Audio::DSP::CFilterProductInfo info(
        Filters::kEffectVendor, "Wave Shaper", "1.0", Filters::kEffectCopyright, "",
        Filters::kEffectCategory, "");
    SetProductInfo(&info);
    SetProcessInfo(Mirren::Audio::DSP::CreateWithConfigurations(channelsCount));
}
