// Controller and parameter values meet on the parameter's position scale, so a logarithmic
// parameter moves evenly under an even controller sweep unless the setting bends it.
#include "Mirren/Audio/Plugin/MIDIControllerConversions.h"

#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamPositionMapper.h"
#include "Mirren/DataModel/ResponseCurve.h"
#include "Mirren/Math/Function.h"

#include <algorithm>

namespace Mirren::Audio::Plugin
{

namespace
{

// 1/127, the step of one controller value.
constexpr double kCCValueStep = 1.0 / kMaxCCValue;

// RT: positions through the description's mapper; a description without one is linear over its
// range.
double ValueToPosition(const DataModel::Objects::IConstParamInfo& info, double value) noexcept
{
    // A mapper, when present, decides the whole scale. PositionToValue makes the same choice,
    // which keeps the two functions inverse to each other.
    if (const auto* mapper = info.GetPositionMapper())
        return mapper->ValueToPosition(value);
    const double range = info.GetMax() - info.GetMin();
    // An empty range has no scale to divide by, so every value sits at position 0. With a range of
    // 0 to 10, value 2.5 gives 0.25.
    return range != 0.0 ? (value - info.GetMin()) / range : 0.0;
}

double PositionToValue(const DataModel::Objects::IConstParamInfo& info, double position) noexcept
{
    if (const auto* mapper = info.GetPositionMapper())
        return mapper->PositionToValue(position);
    // The position is not held to 0..1 here, so one outside it gives a value beyond the
    // description's range.
    return info.GetMin() + position * (info.GetMax() - info.GetMin());
}

} // namespace

double NormalizedToParamValue(const DataModel::Objects::IConstParamInfo& info,
                              const IMIDICCSetting& setting, double normalized) noexcept
{
    // The ends are interpolated as positions, not as values. On a linear 0 to 100 parameter with
    // min 20, max 80 and a curve that returns its input, normalized 0.5 gives 0.5 * 0.6 + 0.2 =
    // 0.5, so the value is 50.
    const double low = ValueToPosition(info, setting.GetMin());
    const double high = ValueToPosition(info, setting.GetMax());
    const auto curve = DataModel::GetResponseCurveFunctions(setting.GetCurve());
    return PositionToValue(info, curve.forward->Evaluate(normalized) * (high - low) + low);
}

double ParamValueToNormalized(const DataModel::Objects::IConstParamInfo& info,
                              const IMIDICCSetting& setting, double value) noexcept
{
    const double low = ValueToPosition(info, setting.GetMin());
    const double high = ValueToPosition(info, setting.GetMax());
    double relative = ValueToPosition(info, value) - low;
    // Equal ends would divide by zero. With min above max both differences change sign, so a
    // reversed range still works: min 80, max 20 and value 50 on a 0 to 100 scale give -0.3 / -0.6
    // = 0.5.
    if (high != low)
        relative /= high - low;
    const auto curve = DataModel::GetResponseCurveFunctions(setting.GetCurve());
    // Held before the curve, so a value outside the setting's range reaches the inverse function
    // as 0 or 1.
    return curve.inverse->Evaluate(std::clamp(relative, 0.0, 1.0));
}

double CCValueToParamValue(const DataModel::Objects::IConstParamInfo& info,
                           const IMIDICCSetting& setting, int ccValue) noexcept
{
    return NormalizedToParamValue(info, setting,
                                  std::clamp(ccValue, 0, kMaxCCValue) * kCCValueStep);
}

int ParamValueToCCValue(const DataModel::Objects::IConstParamInfo& info,
                        const IMIDICCSetting& setting, double value) noexcept
{
    // Adding 0.5 turns the truncating cast below into rounding: normalized 0.5 gives 63.5 + 0.5 =
    // 64. Normalized 1 gives 127.5, which the check after it turns into 127 before any cast.
    const double scaled = ParamValueToNormalized(info, setting, value) * kMaxCCValue + 0.5;
    // Also catches a curve that answers a number that is not one.
    if (!(scaled < kMaxCCValue))
        return kMaxCCValue;
    return std::max(static_cast<int>(scaled), 0);
}

void CopyMIDICCSettings(const Containers::IConstVector<IMIDICCSetting>& source,
                        Containers::IVector<IMIDICCSetting>& target)
{
    // Settings past the shorter vector's end are left as they are.
    const int count = std::min(source.GetCount(), target.GetCount());
    for (int index = 0; index < count; ++index)
    {
        const IMIDICCSetting& from = source.GetAt(index);
        IMIDICCSetting& to = target.GetAt(index);
        // The fields go over one setter at a time, so code that runs in between can see the new
        // type beside the old number.
        to.SetType(from.GetType());
        to.SetChannel(from.GetChannel());
        to.SetMIDIEnabled(from.IsMIDIEnabled());
        to.SetAutomationEnabled(from.IsAutomationEnabled());
        to.SetNumber(from.GetNumber());
        to.SetCurve(from.GetCurve());
        to.SetMax(from.GetMax());
        to.SetMin(from.GetMin());
    }
}

} // namespace Mirren::Audio::Plugin
