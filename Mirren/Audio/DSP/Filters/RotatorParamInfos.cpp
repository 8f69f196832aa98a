// The rotator's parameter and meter tables.
#include "Mirren/Audio/DSP/Filters/RotatorParamInfos.h"

#include "Mirren/Audio/DSP/Algorithm/LFOTempoSync.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/FunctionPositionMapper.h"
#include "Mirren/DataModel/LinearPositionMapper.h"
#include "Mirren/DataModel/LogPositionMapper.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/ParamValueToTextWithOffCeiling.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeInteger;
using DataModel::Objects::kParamTypeReal;
using DataModel::Objects::kParamTypeTrigger;

namespace RotatorParamInfosLocal
{

// At and above this "Hi Cut" the filter is off and the text reads "--".
constexpr double kHighCutOffHz = 21999.99;
// Upper end of both free-running rates, 20 rotations per second. MakeRate uses it for the
// parameter range and again for the position mapper, and the two must stay equal.
constexpr double kMaxRpm = 1200.0;
// "Reverse" per second: a change of direction takes half a second.
constexpr double kReverseMaxSlope = 2.0;

// Every call allocates a new formatter, so no two parameters share one. The printf-style format
// sets the decimals: "%.0f" shows whole numbers, "%.2f" hundredths.
[[nodiscard]] CParamValueToText* Text(const char* format)
{
    return new CParamValueToText(format, false, "{value}");
}

// Mind the argument order: the default comes before the optional maximum, while the CParamInfo
// constructor takes the maximum first. MakePercent("Doppler", 0.0, 100.0, 200.0) therefore runs
// from 0 to 200 and starts at 100.
[[nodiscard]] CParamInfo MakePercent(const char* name, double minimum, double defaultValue,
                                     double maximum = 100.0)
{
    return CParamInfo(kParamTypeReal, minimum, maximum, defaultValue, name, "%", "", Text("%.0f"));
}

[[nodiscard]] CParamInfo MakeRate(const char* name, double defaultRpm)
{
    using Math::FunctionsLibrary::NormExp1;
    using Math::FunctionsLibrary::NormLog1;
    // The range starts at 0, which a purely logarithmic mapping such as that of "Hi Cut" cannot
    // reach, so the curve comes from the pair NormExp1 and NormLog1. GetInstance gives a shared
    // function object; cloning it gives each mapper its own pair.
    return CParamInfo(kParamTypeReal, 0.0, kMaxRpm, defaultRpm, name, "rpm", "", Text("%.0f"),
                      new DataModel::Objects::CFunctionPositionMapper(
                          kParamTypeReal, 0.0, kMaxRpm,
                          Math::TFunction<&NormExp1>::GetInstance()->Clone(),
                          Math::TFunction<&NormLog1>::GetInstance()->Clone()));
}

// The control runs from the slowest division ("4x") to the fastest ("1/64T").
[[nodiscard]] CParamInfo MakeSyncRate(const char* name, double defaultDivision)
{
    // The value is an index into kLFOSyncRateNames, so the last valid one is the count less one.
    constexpr double kLast = Algorithm::kLFOSyncRatesCount - 1;
    // The parameter range ascends from 0 to kLast, but the mapper gets its ends swapped: the start
    // of the control's travel lands on index kLast and its end on index 0. Swapping them back
    // would turn the control round without changing what a stored index means.
    return CParamInfo(kParamTypeInteger, 0.0, kLast, defaultDivision, name, "", "",
                      new CEnumToText(Algorithm::kLFOSyncRateNames, 0, false),
                      new DataModel::Objects::CLinearPositionMapper(kParamTypeInteger, kLast, 0.0));
}

[[nodiscard]] CParamInfo MakeSeconds(const char* name)
{
    return CParamInfo(kParamTypeReal, 0.0, 5.0, 0.0, name, "s", "", Text("%.2f"));
}

[[nodiscard]] CParamInfo MakeHighCut()
{
    // The threshold sits just under the 22000 Hz maximum, so a top position that comes out of the
    // mapper a rounding error low, say 21999.995, still reads as off.
    auto* text = new DataModel::Objects::CParamValueToTextWithOffCeiling(kHighCutOffHz, "%.2f",
                                                                         "--", true, "{value}");
    text->SetSignificantDigits(3);
    text->SetDropTrailingZeros(true);
    text->SetAddSpaceAfterValue(true);
    // The mapper's limits repeat the parameter's and must change with them. The lower one has to
    // stay above 0 for the logarithm. Half-way along a logarithmic scale from 20 to 22000 lies
    // their geometric mean, about 663 Hz.
    return CParamInfo(kParamTypeReal, 20.0, 22000.0, 5000.0, "Hi Cut", "Hz", "", text,
                      new DataModel::Objects::CLogPositionMapper(kParamTypeReal, 20.0, 22000.0));
}

[[nodiscard]] CParamInfo MakeReverse()
{
    DataModel::Objects::CMTSharedMetadata metadata;
    metadata.SetMaxSlope(kReverseMaxSlope);
    // The settings are 0 and 1, but the slope limit makes a change pass through the values
    // between: at 2 per second, a switch from 0 stands at 0.5 after a quarter of a second.
    return CParamInfo(kParamTypeInteger, 0.0, 1.0, 0.0, "Reverse", "", "",
                      new CEnumToText("Off;On", 0, false), nullptr, &metadata);
}

} // namespace RotatorParamInfosLocal
} // namespace

// The order of the Add calls fixes each parameter's index in the value sets, and their number has
// to match CRotator::kFieldsCount. Inserting, removing or moving an entry means changing the code
// that reads the values as well.
const CParamInfos& GetRotatorParamsInfo()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(RotatorParamInfosLocal::MakePercent("Tremolo", 0.0, 20.0));
        result.Add(RotatorParamInfosLocal::MakePercent("Doppler", 0.0, 100.0, 200.0));
        result.Add(RotatorParamInfosLocal::MakeHighCut());
        // A real parameter despite its two labels, so it can also hold values between slow and
        // fast, unlike the boolean "Brake" and "Sync".
        result.Add(CParamInfo(kParamTypeReal, 0.0, 1.0, 0.0, "Speed", "", "",
                              new CEnumToText("Slow;Fast", 0, true)));
        result.Add(CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, "Brake", "", "",
                              new CEnumToText("Off;On", 0, false)));
        result.Add(RotatorParamInfosLocal::MakeReverse());
        result.Add(RotatorParamInfosLocal::MakePercent("Warping", -100.0, 0.0));
        // The defaults of 60 and 300 rpm are 1 and 5 rotations per second.
        result.Add(RotatorParamInfosLocal::MakeRate("Lo Rate", 60.0));
        result.Add(RotatorParamInfosLocal::MakeRate("Hi Rate", 300.0));
        // These defaults are indices, not rates, and a smaller index is a faster division: 7 for
        // the high rate turns faster than 13 for the low one.
        result.Add(RotatorParamInfosLocal::MakeSyncRate("Sync Lo Rate", 13.0));
        result.Add(RotatorParamInfosLocal::MakeSyncRate("Sync Hi Rate", 7.0));
        result.Add(RotatorParamInfosLocal::MakeSeconds("Accel"));
        result.Add(RotatorParamInfosLocal::MakeSeconds("Decel"));
        result.Add(RotatorParamInfosLocal::MakePercent("Level", 0.0, 100.0));
        result.Add(RotatorParamInfosLocal::MakePercent("Spread", 0.0, 0.0));
        result.Add(RotatorParamInfosLocal::MakePercent("Dry-Wet", 0.0, 100.0));
        result.Add(CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, "Sync", "", "",
                              new CEnumToText("Off;On", 0, false)));
        result.Add(RotatorParamInfosLocal::MakePercent("Dephase", 0.0, 0.0));
        result.Add(CParamInfo(kParamTypeTrigger, 0.0, 100.0, 0.0, "Reset LFO", ""));
        return result;
    }();
    return infos;
}

const CParamInfos& GetRotatorMetersInfo()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        // "LFO" has index 0 and "Angle" index 1; the rotator's meter storage is sized for exactly
        // these two.
        result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 0.0, "LFO", "%"));
        result.Add(CParamInfo(kParamTypeReal, 0.0, 360.0, 0.0, "Angle", "deg"));
        return result;
    }();
    return infos;
}

} // namespace Mirren::Audio::DSP::Filters
