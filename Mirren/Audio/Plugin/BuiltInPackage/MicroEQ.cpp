// The Micro EQ chain: its own three controls, the stages they drive and the fixed settings of
// the two peaks.
#include "Mirren/Audio/Plugin/BuiltInPackage/MicroEQ.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/Gain.h"
#include "Mirren/Audio/DSP/Filters/PeakFilter.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

namespace
{

namespace Filters = Mirren::Audio::DSP::Filters;
using Mirren::DataModel::Objects::CParamInfo;

// Builds a serial chain of bass peak, gain and treble peak, steered by three percentage controls.
// Both constructors start from an empty chain and leave the whole set-up to Define, so a copy is
// rebuilt rather than duplicated. Define works stage by stage: the SetLastFilter calls act on the
// filter added most recently, so they must come before the next AddFilter.
constexpr int32_t kStages = 3;
// The controls' percentages become decibels: ±100 % is ±15 dB.
constexpr double kPercentToDb = 0.15;
constexpr double kBassHz = 34.0;
constexpr double kBassBandwidthOctaves = 5.34;
constexpr double kTrebleHz = 9500.0;
constexpr double kTrebleBandwidthOctaves = 10.0;
// The gain stage's own range; the controls reach beyond it on purpose.
constexpr double kGainStageLimitDb = 13.0;
// Peak filter inputs.
constexpr int32_t kPeakFrequency = 0;
constexpr int32_t kPeakBandwidth = 1;
constexpr int32_t kPeakGain = 2;

// The table is built on the first call and shared by all chains, so the addresses handed to
// AddParam stay valid. The index is not checked and must be 0 (Bass), 1 (Gain) or 2 (Treble).
[[nodiscard]] const CParamInfo& GetControlInfo(int index)
{
    static const CParamInfo kControls[] = {
        {Mirren::DataModel::Objects::kParamTypeReal, -100.0, 100.0, 0.0, "Bass", "%", "",
         new Mirren::DataModel::Objects::CParamValueToText("%+.0f", false, "{value}")},
        {Mirren::DataModel::Objects::kParamTypeReal, -100.0, 100.0, 0.0, "Gain", "%", "",
         new Mirren::DataModel::Objects::CParamValueToText("%+.0f", false, "{value}")},
        {Mirren::DataModel::Objects::kParamTypeReal, -100.0, 100.0, 0.0, "Treble", "%", "",
         new Mirren::DataModel::Objects::CParamValueToText("%+.0f", false, "{value}")},
    };
    return kControls[index];
}

[[nodiscard]] Filters::CPeakFilter* MakePeak(int32_t channelsCount)
{
    Filters::CPeakFilter::Create create;
    create.channelsCount = channelsCount;
    return new Filters::CPeakFilter(create);
}

} // namespace

CMicroEQ::CMicroEQ(int32_t channels) : CFilterChain(kStages), channelsCount(channels)
{
    Define();
}

// The base is constructed afresh instead of copied, because Define adds all the stages and
// controls itself. channelsCount is already set when Define reads it.
CMicroEQ::CMicroEQ(const CMicroEQ& other) : CFilterChain(kStages), channelsCount(other.channelsCount)
{
    Define();
}

void CMicroEQ::Define()
{
    static const Mirren::Audio::DSP::CFilterProductInfo info(
        Filters::kEffectVendor, "Micro EQ", "1.0", Filters::kEffectCopyright, "",
        Filters::kEffectCategory, "");
    SetProductInfo(&info);
    SetProcessInfo(Mirren::Audio::DSP::CreateWithConfigurations(channelsCount));

    static_cast<void>(AddFilter(MakePeak(channelsCount)));
    const int32_t bass = AddParam(&GetControlInfo(0));
    static_cast<void>(SetLastFilterParamValue(kPeakFrequency, kBassHz));
    static_cast<void>(SetLastFilterParamValue(kPeakBandwidth, kBassBandwidthOctaves));
    // AddParam's result identifies the control that drives this input: Bass at -40 % gives -40 *
    // 0.15 = -6 dB.
    static_cast<void>(SetLastFilterParamMapping(kPeakGain, bass, kPercentToDb, 0.0));

    const int32_t gain = AddParam(&GetControlInfo(1));
    Filters::CGain::Create gainStage;
    gainStage.channelsCount = channelsCount;
    gainStage.minimumDb = -kGainStageLimitDb;
    gainStage.maximumDb = kGainStageLimitDb;
    gainStage.textFormat = "%+.2f";
    static_cast<void>(AddFilter(new Filters::CGain(gainStage)));
    // Gain at +80 % gives +12 dB, within the stage's range; beyond about 86.7 % the mapped value
    // exceeds 13 dB.
    static_cast<void>(SetLastFilterParamMapping(0, gain, kPercentToDb, 0.0));

    // A second, separate peak: from here the SetLastFilter calls reach this one, and the bass
    // settings stay as they are.
    static_cast<void>(AddFilter(MakePeak(channelsCount)));
    const int32_t treble = AddParam(&GetControlInfo(2));
    static_cast<void>(SetLastFilterParamValue(kPeakFrequency, kTrebleHz));
    static_cast<void>(SetLastFilterParamValue(kPeakBandwidth, kTrebleBandwidthOctaves));
    static_cast<void>(SetLastFilterParamMapping(kPeakGain, treble, kPercentToDb, 0.0));
}
