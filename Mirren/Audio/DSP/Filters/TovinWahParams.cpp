// The wah's parameter, output and curve descriptions.
#include "Mirren/Audio/DSP/Filters/TovinWahParams.h"

#include "Mirren/Audio/DSP/Algorithm/LFOTempoSync.h"
#include "Mirren/Audio/DSP/Filters/BiquadParamInfos.h"
#include "Mirren/Audio/DSP/Filters/ModulationParams.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/FunctionPositionMapper.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

#include <string>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::kParamTypeReal;

namespace TovinWahParamsLocal
{

// Percent per second: the pedal crosses its whole travel in 0.1 s at the fastest, so a jump of
// the control sweeps instead of clicking.
constexpr double kPositionMaxSlope = 1000.0;

// A time in "ms" on exponential travel from minimum to travelTop (which may lie above the
// parameter's own maximum).
[[nodiscard]] CParamInfo MakeTimeInfo(const char* name, double minimum, double maximum,
                                      double travelTop, double defaultMs)
{
    using Math::FunctionsLibrary::NormExp2;
    using Math::FunctionsLibrary::NormLog2;
    // The parameter's own limits are minimum and maximum; travelTop goes only to the mapper, so
    // changing it reshapes the travel without widening the accepted range.
    CParamInfo info = MakeRealInfo(name, minimum, maximum, defaultMs, "ms", "%.1f");
    // Both mapper functions are clones, so the mapper gets objects of its own and not the
    // library's shared instances. They serve opposite directions and have to stay a matching pair.
    info.SetPositionMapper(new DataModel::Objects::CFunctionPositionMapper(
                               kParamTypeReal, minimum, travelTop,
                               Math::TFunction<&NormExp2>::GetInstance()->Clone(),
                               Math::TFunction<&NormLog2>::GetInstance()->Clone()),
                           true);
    return info;
}

[[nodiscard]] CParamInfo MakeNamedBandwidthInfo(const char* name)
{
    // Starts from the common bandwidth description and changes only the name, so both ends of the
    // pedal keep the same range and default.
    CParamInfo info = MakeBandwidthInfo();
    info.SetName(name);
    return info;
}

void AddEnd(CParamInfos& infos, const char* prefix, double defaultHz)
{
    // The prefix "Lo" gives "Lo Freq", "Lo BW", "Lo Peak" and "Lo Gain". The order of the four
    // must match the fields of the wah's settings record, for both ends alike.
    const std::string start(prefix);
    infos.Add(MakeFrequencyInfo((start + " Freq").c_str(), 20.0, defaultHz));
    infos.Add(MakeNamedBandwidthInfo((start + " BW").c_str()));
    infos.Add(MakeGainDbInfo((start + " Peak").c_str(), -40.0, 40.0, 0.0));
    infos.Add(MakeGainDbInfo((start + " Gain").c_str(), -40.0, 40.0, 0.0));
}

} // namespace TovinWahParamsLocal
} // namespace

const CParamInfos& GetTovinWahParamsInfo()
{
    // The static is built on the first call, under the language's guard against concurrent
    // initialisation; later calls return the same list. The order of the Add calls fixes each
    // parameter's index: "Lo Freq" is 8, "Hi Freq" 12 and "Auto Type" 16, so an insertion shifts
    // everything after it.
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(MakeLockedGainInfo("In Gain", -20.0, 20.0));
        result.Add(MakeLockedGainInfo("Out Gain", -20.0, 20.0));
        CParamInfo position = MakeRealInfo("Position", 0.0, 100.0, 0.0, "%", "%.0f");
        DataModel::Objects::CMTSharedMetadata metadata;
        metadata.SetMaxSlope(TovinWahParamsLocal::kPositionMaxSlope);
        // The slope limit is attached before the info is added, so that the entry in the list
        // carries it.
        position.SetMetadata(&metadata);
        result.Add(position);
        result.Add(MakeSwitchInfo("Auto Mode"));
        // In the wah's settings record this range becomes -2 to 2, and the one of "Sensitivity" 0
        // to 5.
        result.Add(MakeRealInfo("Depth", -100.0, 100.0, 0.0, "%", "%.0f"));
        result.Add(MakeRealInfo("Sensitivity", 0.0, 100.0, 50.0, "%", "%.0f"));
        // Attack ends at 1000 ms on a travel laid out to 2000, so its maximum lies short of the
        // mapper's upper end; Release has 2000 for both and uses the whole span.
        result.Add(TovinWahParamsLocal::MakeTimeInfo("Attack", 0.1, 1000.0, 2000.0, 10.0));
        result.Add(TovinWahParamsLocal::MakeTimeInfo("Release", 30.0, 2000.0, 2000.0, 500.0));
        TovinWahParamsLocal::AddEnd(result, "Lo", 400.0);
        TovinWahParamsLocal::AddEnd(result, "Hi", 2200.0);
        result.Add(MakeListInfo("Auto Type", "Auto Wah;LFO Wah", 1));
        result.Add(MakeLFORateInfo("Rate", 10.0, 0.5));
        result.Add(MakeLFOSyncRateInfo("Sync Rate", 13.0));
        result.Add(MakeRealInfo("Swing", -100.0, 100.0, 0.0, "%", "%.0f"));
        result.Add(MakeSwitchInfo("Sync"));
        result.Add(MakeRealInfo("Phase", 0.0, 100.0, 0.0, "%", "%.0f"));
        return result;
    }();
    return infos;
}

const CParamInfos& GetTovinWahOutputInfos()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        // Same percent scale as the "Position" input, while the wah computes the pedal from 0 to
        // 1.
        result.Add(MakeRealInfo("Pedal Position", 0.0, 100.0, 0.0, "%", "%.0f"));
        return result;
    }();
    return infos;
}

const CCurveInfos& GetTovinWahCurvesInfo()
{
    static const CCurveInfos infos = []
    {
        const CParamInfo frequency(kParamTypeReal, 20.0, 22000.0, 20.0, "Frequency", "Hz");
        const CParamInfo gain(kParamTypeReal, -40.0, 40.0, 0.0, "Gain", "dB");
        CCurveInfos result;
        // The order low end, pedal, high end is that of the sections the wah publishes, and the
        // number of names must equal its kCurvesCount.
        for (const char* name : {"Min Pos Response", "Current Pos Response", "Max Pos Response"})
            result.Add(CCurveInfo(name, "", frequency, gain, nullptr));
        return result;
    }();
    return infos;
}

} // namespace Mirren::Audio::DSP::Filters
