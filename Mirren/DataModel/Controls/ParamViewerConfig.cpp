// Value-to-position mapping of one axis: the settings, what is derived from them and from the
// description, and the two conversions that only read what was derived.
#include "Mirren/DataModel/Controls/ParamViewerConfig.h"

#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamPositionMapper.h"
#include "Mirren/DataModel/ResponseCurve.h"
#include "Mirren/Math/Function.h"

#include <climits>
#include <cmath>

namespace Mirren::DataModel::Controls
{

namespace
{

// Maps parameter values to widget positions and back for one axis. Setters and description changes
// store a setting and refresh what depends on it, such as the inverse range, the zoom shift and
// the effective count, before they notify; the conversions then just read these. Value to position
// runs through normalising, inverse curve, reversal, snapping to steps and the zoom window, and
// position to value undoes these in the opposite order. A new step in one conversion therefore
// needs its counterpart in the other.
const Math::IFunction* GetIdentity()
{
    return GetResponseCurveFunctions(kResponseCurveLinear).forward;
}

// Types whose values the travel quantises; every other number counts as real.
bool IsSteppedType(int type)
{
    return type == Core::kParamTypeBoolean || type == Core::kParamTypeInteger ||
           type == Core::kParamTypeTrigger;
}

// First the upper bound, then the lower, so that a NaN passes unchanged.
double LimitToTravel(double position)
{
    if (position > 1.0)
        position = 1.0;
    if (position < 0.0)
        position = 0.0;
    return position;
}

} // namespace

CParamViewerConfig::CParamViewerConfig(const Objects::IConstParamInfo* info)
    : curve(GetIdentity()),
      inverseCurve(GetIdentity()),
      infoListener(this, &CParamViewerConfig::OnParamInfoChanged)
{
    // Needs the curves and the listener already built, since a description given here runs the
    // whole refresh.
    SetParamInfo(info);
}

CParamViewerConfig::~CParamViewerConfig()
{
    if (info != nullptr)
        info->GetChangedEvent().RemoveListener(infoListener);
}

void CParamViewerConfig::SetParamInfo(const Objects::IConstParamInfo* newInfo)
{
    // Taking the listener off first means that setting the same description again does not
    // register it twice, yet still refreshes everything.
    if (info != nullptr)
        info->GetChangedEvent().RemoveListener(infoListener);
    info = newInfo;
    // Without a description there is no refresh and no event: range, type and count stay as they
    // were, and ValueToPosition goes on using them.
    if (info == nullptr)
        return;
    info->GetChangedEvent().AddListener(infoListener);
    // Refreshes before announcing, so listeners of the info event already read the new range.
    // Config-changed thus fires before info-changed.
    OnParamInfoChanged();
    infoChanged.Notify();
}

void CParamViewerConfig::Disconnect()
{
    if (info != nullptr)
        info->GetChangedEvent().RemoveListener(infoListener);
    info = nullptr;
}

void CParamViewerConfig::OnParamInfoChanged()
{
    const int natural = GetNaturalPositionsCount();
    // A real parameter keeps a count it was given; the stepped types return to their own.
    const int requested = (natural == -1 && positionsCount != -1) ? positionsCount : natural;
    // May run before the caches below are filled, because it reads the type from the description
    // and not from cachedType.
    ApplyPositionsCount(requested);
    if (info != nullptr)
    {
        cachedMin = info->GetMin();
        cachedMax = info->GetMax();
        cachedType = info->GetType();
        cachedMapper = info->GetPositionMapper();
    }
    const double range = cachedMax - cachedMin;
    // An empty range gets 0 instead of a division by zero, so finite values normalise to 0 on the
    // linear scale.
    inverseRange = range != 0.0 ? 1.0 / range : 0.0;
    inverseLogRatio = 0.0;
    if (cachedMin != 0.0)
    {
        // For 20 to 20000 the ratio is 1000 and its logarithm about 6.908; the value 200 then
        // normalises to ln 10 / 6.908, about 0.333. Equal ends leave the inverse at 0, and a
        // minimum of 0 is handled in Normalize and Denormalize.
        const double ratio = cachedMax / cachedMin;
        logRatio = std::log(ratio);
        if (ratio != 1.0)
            inverseLogRatio = 1.0 / logRatio;
    }
    UpdateEffectivePositionsCount();
    NotifyConfigChanged();
}

int CParamViewerConfig::GetNaturalPositionsCount() const
{
    if (info == nullptr)
        return -1;
    switch (info->GetType())
    {
    case Core::kParamTypeInteger:
    {
        // Both ends count: 0 to 10 gives 11 positions. The bounds are tested before the cast, as
        // converting a double that does not fit an int is undefined.
        const double count = std::trunc(info->GetMax() - info->GetMin() + 1.0);
        // A range beyond what a count holds (or NaN) counts as continuous.
        if (!(count >= -1.0 && count <= static_cast<double>(INT_MAX)))
            return -1;
        return static_cast<int>(count);
    }
    case Core::kParamTypeBoolean:
    case Core::kParamTypeTrigger:
        return 2;
    default:
        return -1;
    }
}

void CParamViewerConfig::ApplyPositionsCount(int count)
{
    // An integer range of 0 to 10 turns 21 or -1 into 11 but accepts 5. Nothing is notified here;
    // that is left to the caller.
    if (info != nullptr && IsSteppedType(info->GetType()))
    {
        const int natural = GetNaturalPositionsCount();
        if (count > natural || count < 0)
            count = natural;
    }
    if (count == positionsCount)
        return;
    if (count == 0)
        count = 1;
    else if (count < 0)
        count = -1;
    positionsCount = count;
    UpdateEffectivePositionsCount();
}

void CParamViewerConfig::SetPositionsCount(int count)
{
    const int previous = positionsCount;
    ApplyPositionsCount(count);
    // Compares the stored count, not the requested one: asking for 21 on an integer parameter
    // already held at 11 fires nothing.
    if (positionsCount != previous)
        NotifyConfigChanged();
}

void CParamViewerConfig::ResetPositionsCount()
{
    SetPositionsCount(GetNaturalPositionsCount());
}

double CParamViewerConfig::GetPositionsZoomMultiplier() const
{
    if (!isPositionsZoomEnabled || !(zoom >= 1.0))
        return 1.0;
    double multiplier = 1.0;
    // With base 2 a zoom of 10 gives 8. The finite test ends the loop for an infinite zoom. A base
    // of 1 or less takes the whole part of the zoom instead, 3.7 giving 3.
    if (positionsZoomBaseFactor > 1.0)
    {
        // The largest power of the base not above the zoom, found by steps rather than by a
        // quotient of logarithms, which lands just below a whole power (ln 8 / ln 2).
        while (multiplier * positionsZoomBaseFactor <= zoom &&
               std::isfinite(multiplier * positionsZoomBaseFactor))
            multiplier *= positionsZoomBaseFactor;
    }
    else
    {
        multiplier = std::floor(zoom);
    }
    if (maxPositionsZoom != -1.0 && multiplier > maxPositionsZoom)
        multiplier = maxPositionsZoom;
    // A maximum below 1 other than -1 would shrink the count, so the result is held at 1 or more.
    return multiplier > 1.0 ? multiplier : 1.0;
}

void CParamViewerConfig::UpdateEffectivePositionsCount()
{
    if (positionsCount <= 0)
    {
        effectivePositionsCount = positionsCount;
        return;
    }
    // In doubles and held at the largest int, so that a huge zoom cannot overflow the count.
    const double count =
        (positionsCount - 1) * std::trunc(GetPositionsZoomMultiplier()) + 1.0;
    // The intervals are multiplied, not the positions, so the old positions stay on the finer
    // grid: 11 positions times 8 give 10 * 8 + 1 = 81.
    effectivePositionsCount =
        count < static_cast<double>(INT_MAX) ? static_cast<int>(count) : INT_MAX;
}

double CParamViewerConfig::GetVisiblePositionsCount() const
{
    if (positionsCount <= 0)
        return positionsCount;
    // With 11 positions, zoom 10 and multiplier 8 the window shows 8 * 10 / 10 + 1 = 9 positions.
    return GetPositionsZoomMultiplier() * (positionsCount - 1) * inverseZoom + 1.0;
}

void CParamViewerConfig::SetReverse(bool reversed)
{
    if (reversed == isReversed)
        return;
    isReversed = reversed;
    reverseChanged.Notify();
    NotifyConfigChanged();
}

void CParamViewerConfig::SetResponseCurveFunctions(const Math::IFunction* newCurve,
                                                   const Math::IFunction* newInverse)
{
    curve = newCurve;
    inverseCurve = newInverse;
    const Math::IFunction* const identity = GetIdentity();
    // Identity is recognised by pointer, and both functions must match before the conversions skip
    // Evaluate. Another function that returns its input still works, through the call.
    isIdentityCurve = curve == identity && inverseCurve == identity;
    NotifyConfigChanged();
}

void CParamViewerConfig::SetResponseCurve(int responseCurve)
{
    const ResponseCurveFunctions pair = GetResponseCurveFunctions(responseCurve);
    SetResponseCurveFunctions(pair.forward, pair.inverse);
}

void CParamViewerConfig::SetLogScale(bool isOn)
{
    if (isOn == isLogScale)
        return;
    isLogScale = isOn;
    NotifyConfigChanged();
}

void CParamViewerConfig::SetUseParameterCurve(bool isOn)
{
    if (isOn == isUsingParameterCurve)
        return;
    isUsingParameterCurve = isOn;
    NotifyConfigChanged();
}

void CParamViewerConfig::SetZoom(double newZoom)
{
    if (!(newZoom >= 1.0))
        newZoom = 1.0;
    if (newZoom == zoom)
        return;
    zoom = newZoom;
    inverseZoom = 1.0 / zoom;
    // Depends on zoom and offset, so both setters recompute it. Zoom 4 with offset 0.5 gives 1.5,
    // and the window then covers 0.375 to 0.625 of the travel.
    zoomShift = (zoom - 1.0) * offset;
    UpdateEffectivePositionsCount();
    zoomChanged.Notify();
    NotifyConfigChanged();
}

void CParamViewerConfig::SetOffset(double newOffset)
{
    if (newOffset == offset)
        return;
    offset = newOffset;
    zoomShift = (zoom - 1.0) * offset;
    offsetChanged.Notify();
    NotifyConfigChanged();
}

void CParamViewerConfig::EnablePositionsZoom(bool isEnabled)
{
    if (isEnabled == isPositionsZoomEnabled)
        return;
    isPositionsZoomEnabled = isEnabled;
    UpdateEffectivePositionsCount();
    NotifyConfigChanged();
}

void CParamViewerConfig::SetPositionsZoomBaseFactor(int baseFactor)
{
    if (static_cast<double>(baseFactor) == positionsZoomBaseFactor)
        return;
    positionsZoomBaseFactor = baseFactor;
    UpdateEffectivePositionsCount();
    NotifyConfigChanged();
}

void CParamViewerConfig::SetMaxPositionsZoom(int maxZoom)
{
    if (static_cast<double>(maxZoom) == maxPositionsZoom)
        return;
    maxPositionsZoom = maxZoom;
    UpdateEffectivePositionsCount();
    NotifyConfigChanged();
}

double CParamViewerConfig::Normalize(double value) const
{
    // The log scale wins over the description's mapper, and the mapper over the linear way.
    // Denormalize must choose in the same order, or a value would not come back from its position.
    if (isLogScale)
        return cachedMin == 0.0 ? 0.0 : std::log(value / cachedMin) * inverseLogRatio;
    if (isUsingParameterCurve && cachedMapper != nullptr && info != nullptr)
        return cachedMapper->ValueToPosition(value);
    return (value - cachedMin) * inverseRange;
}

double CParamViewerConfig::Denormalize(double normalised) const
{
    if (isLogScale)
        return cachedMin == 0.0 ? cachedMin : std::exp(normalised * logRatio) * cachedMin;
    if (isUsingParameterCurve && cachedMapper != nullptr && info != nullptr)
        return cachedMapper->PositionToValue(normalised);
    return cachedMin + (cachedMax - cachedMin) * normalised;
}

double CParamViewerConfig::ValueToPosition(double value, bool isClamped) const
{
    double position = Normalize(value);
    if (!isIdentityCurve)
        position = inverseCurve->Evaluate(position);
    if (isReversed)
        position = 1.0 - position;
    if (positionsCount != -1)
    {
        const int steps = effectivePositionsCount - 1;
        // Rounds to the nearest step before zooming, so the grid stays fixed to the range while
        // the window moves. With 11 positions 0.47 becomes trunc(5.2) / 10 = 0.5. A single
        // position has no steps and gives 0 without dividing.
        position = std::trunc(steps * position + 0.5);
        if (steps > 0)
            position /= steps;
    }
    position = position * zoom - zoomShift;
    return isClamped ? LimitToTravel(position) : position;
}

double CParamViewerConfig::PositionToValue(double position) const
{
    if (info == nullptr)
        return 0.0;
    // Undoes the zoom first: at zoom 4 and shift 1.5, position 0 becomes 0.375 and position 1
    // becomes 0.625.
    double normalised = (position + zoomShift) * inverseZoom;
    const int count = effectivePositionsCount;
    // Snaps on the same grid as ValueToPosition. A continuous axis, with count -1, takes neither
    // branch; a single position yields the start of the travel, which is the maximum when
    // reversed.
    if (count > 1)
        normalised = std::trunc((count - 1) * normalised + 0.5) / (count - 1);
    else if (count == 1)
        normalised = 0.0;
    if (isReversed)
        normalised = 1.0 - normalised;
    if (!isIdentityCurve)
        normalised = curve->Evaluate(normalised);
    return Core::QuantizeValue(Denormalize(normalised), cachedMin, cachedMax, cachedType);
}

double CParamViewerConfig::GetDefaultPosition(bool isClamped) const
{
    if (info == nullptr)
        return 0.0;
    return ValueToPosition(info->GetDefault(), isClamped);
}

double CParamViewerConfig::GetStartPosition(bool isClamped) const
{
    if (info == nullptr)
        return 0.0;
    // Reversal puts the maximum at the start of the travel. Unclamped, the result can lie outside
    // the window: -1.5 at zoom 4 and offset 0.5, where the end lies at 2.5.
    return ValueToPosition(isReversed ? cachedMax : cachedMin, isClamped);
}

double CParamViewerConfig::GetEndPosition(bool isClamped) const
{
    if (info == nullptr)
        return 0.0;
    return ValueToPosition(isReversed ? cachedMin : cachedMax, isClamped);
}

} // namespace Mirren::DataModel::Controls
