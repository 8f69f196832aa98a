// The parameter connection: listening to both sides, passing gestures across and propagating
// values in both directions.
#include "Mirren/DataModel/CaptureParamConnection.h"

#include "Mirren/DataModel/ParamPosition.h"
#include "Mirren/Math/Function.h"

#include <algorithm>

namespace Mirren::DataModel::Objects
{

namespace
{

// Keeps two parameters in step: a change event of either one goes through its handler, Propagate
// and Map and ends as a SetValue on the other, whose own change event may re-enter Propagate one
// level deeper. The shared depth counter tells that echo from a fresh change, and the last values
// are the starting points for diff mode. Gestures take a separate path, with two flags marking
// those begun here. Listeners are registered only while enabled with both sides set, so replacing
// a side means disable, assign, enable.
constexpr double kMinPosition = 0.0;
constexpr double kMaxPosition = 1.0;
// From this nesting depth on, a propagation caused by the connection's own write stops, unless
// the constraint asks the two sides to settle on a common value.
constexpr int kNestedDepth = 2;

// value limited to the range of the description: first to the maximum, then to the minimum.
[[nodiscard]] double LimitToParamRange(double value, const IConstParamInfo& info)
{
    // The order decides the result for an inverted range: with maximum 2 and minimum 5, a value of
    // 9 becomes 2 and then 5, where std::clamp would be undefined.
    return std::max(std::min(value, info.GetMax()), info.GetMin());
}

} // namespace

CCaptureParamConnection::CCaptureParamConnection(ConnectedParam* param2, ConnectedParam* param1)
    : param1(param1), param2(param2),
      responseFunction(GetResponseCurveFunctions(kResponseCurveLinear).forward),
      inverseFunction(GetResponseCurveFunctions(kResponseCurveLinear).inverse)
{
}

CCaptureParamConnection::~CCaptureParamConnection()
{
    // Takes the commands off both parameters' events before they are destroyed as members, so both
    // parameters must still exist here unless they were disconnected.
    SetEnabled(false);
}

void CCaptureParamConnection::SetEnabled(bool isEnabled)
{
    if (isEnabled == enabled)
        return;
    if (param1 != nullptr && param2 != nullptr)
    {
        if (isEnabled)
            Connect();
        else
            DisconnectListeners();
    }
    enabled = isEnabled;
    if (enabled && param1 != nullptr && param2 != nullptr)
    {
        // Read before Propagate so that in diff mode the mapped last and new values of param1 are
        // equal and cancel out: param2 is written at its own value and does not jump.
        lastValue1 = param1->GetValue();
        lastValue2 = param2->GetValue();
        Propagate(param1, param2, lastValue1);
    }
    enabledChanged.Notify();
}

// A gesture already running on one side is passed to the other first, param1's before
// param2's; then the listeners are registered.
void CCaptureParamConnection::Connect()
{
    if (param1->IsCaptured())
        OnParam1BeginCapture();
    param1->GetValueChangedEvent().AddListener(param1Changed);
    param1->GetBeginCaptureEvent().AddListener(param1BeginCapture);
    param1->GetEndCaptureEvent().AddListener(param1EndCapture);
    // The listeners of param1 are already in place, so the begin event caused here comes back
    // through OnParam1BeginCapture, which returns because param2 is captured.
    if (!param1->IsCaptured() && param2->IsCaptured())
        OnParam2BeginCapture();
    param2->GetValueChangedEvent().AddListener(param2Changed);
    param2->GetBeginCaptureEvent().AddListener(param2BeginCapture);
    param2->GetEndCaptureEvent().AddListener(param2EndCapture);
}

void CCaptureParamConnection::DisconnectListeners()
{
    param1->GetValueChangedEvent().RemoveListener(param1Changed);
    param1->GetBeginCaptureEvent().RemoveListener(param1BeginCapture);
    param1->GetEndCaptureEvent().RemoveListener(param1EndCapture);
    param2->GetValueChangedEvent().RemoveListener(param2Changed);
    param2->GetBeginCaptureEvent().RemoveListener(param2BeginCapture);
    param2->GetEndCaptureEvent().RemoveListener(param2EndCapture);
    // The listeners are gone by now, so ending a passed-on gesture cannot call back into this
    // connection.
    if (forwardedTo2)
    {
        forwardedTo2 = false;
        param2->EndCapture();
    }
    if (forwardedTo1)
    {
        forwardedTo1 = false;
        param1->EndCapture();
    }
}

void CCaptureParamConnection::ReplaceParam(ConnectedParam*& side, ConnectedParam* param)
{
    const bool wasEnabled = enabled;
    // Must run while side still holds the old parameter, otherwise the listeners would stay on it.
    // An enabled connection fires the enabled-changed event twice, for off and on.
    SetEnabled(false);
    side = param;
    SetEnabled(wasEnabled);
}

void CCaptureParamConnection::SetParam1(ConnectedParam* param)
{
    ReplaceParam(param1, param);
}

void CCaptureParamConnection::SetParam2(ConnectedParam* param)
{
    ReplaceParam(param2, param);
}

void CCaptureParamConnection::Disconnect()
{
    SetParam1(nullptr);
    SetParam2(nullptr);
}

void CCaptureParamConnection::Pause(bool isPaused)
{
    if (isPaused == paused)
        return;
    paused = isPaused;
    if (paused || !enabled)
        return;
    // Reconnecting takes fresh last values, so in diff mode the movement made during the pause is
    // dropped rather than applied at once. Listeners of the enabled-changed event see the
    // connection go off and on again.
    SetEnabled(false);
    SetEnabled(true);
}

void CCaptureParamConnection::SynchronizeIfEnabled()
{
    if (enabled)
        Propagate(param1, param2, lastValue1);
}

void CCaptureParamConnection::SetReverse(bool isReversed)
{
    if (isReversed == reverse)
        return;
    reverse = isReversed;
    SynchronizeIfEnabled();
    reverseChanged.Notify();
}

void CCaptureParamConnection::SetResponseCurve(ResponseCurve curve)
{
    const ResponseCurveFunctions functions = GetResponseCurveFunctions(curve);
    responseFunction = functions.forward;
    inverseFunction = functions.inverse;
    SynchronizeIfEnabled();
}

void CCaptureParamConnection::SetNormalized(bool isNormalized)
{
    if (isNormalized == normalized)
        return;
    normalized = isNormalized;
    SynchronizeIfEnabled();
}

void CCaptureParamConnection::SetDiffMode(bool isDiffMode)
{
    if (isDiffMode == diffMode)
        return;
    diffMode = isDiffMode;
    if (!diffMode)
        SynchronizeIfEnabled();
}

double CCaptureParamConnection::Map(const ConnectedParam& from, const ConnectedParam& to,
                                    double value) const
{
    const IConstParamInfo& toInfo = to.GetInfo();
    if (normalized)
    {
        double position = responseFunction->Evaluate(ToPosition(from.GetInfo(), value));
        if (reverse)
            position = kMaxPosition - position;
        return ToValue(toInfo, position);
    }
    const double mapped = responseFunction->Evaluate(value);
    // Mirrors the value within the target's range: with range 10 to 50, a mapped 20 gives 50 - 20
    // + 10 = 40.
    return reverse ? toInfo.GetMax() - mapped + toInfo.GetMin() : mapped;
}

void CCaptureParamConnection::Propagate(ConnectedParam* from, ConnectedParam* to, double lastFrom)
{
    if (paused)
        return;
    ++depth;
    // A fresh change runs at depth 1 and always passes. The echo from the other side's change
    // event arrives at depth 2 and is dropped, except with the constraint outside diff mode, where
    // it writes the settled value back.
    const bool mayPropagate = depth < kNestedDepth || (constraint && !diffMode);
    if (mayPropagate && from != nullptr && to != nullptr)
    {
        if (diffMode)
            PropagateDifference(*from, *to, lastFrom);
        else
            PropagateValue(*from, *to);
    }
    if (param1 != nullptr && param2 != nullptr)
    {
        // Refreshed even when an echo was stopped, so the next difference starts from where both
        // sides ended up. Propagate takes lastFrom by value, so a nested refresh cannot alter it
        // midway.
        lastValue1 = param1->GetValue();
        lastValue2 = param2->GetValue();
    }
    --depth;
}

void CCaptureParamConnection::PropagateDifference(ConnectedParam& from, ConnectedParam& to,
                                                  double lastFrom)
{
    const double mappedLast = Map(from, to, lastFrom);
    const double mappedNew = Map(from, to, from.GetValue());
    const IConstParamInfo& toInfo = to.GetInfo();
    if (normalized)
    {
        const double position =
            std::clamp(ToPosition(toInfo, to.GetValue()) + ToPosition(toInfo, mappedNew) -
                           ToPosition(toInfo, mappedLast),
                       kMinPosition, kMaxPosition);
        to.SetValue(ToValue(toInfo, position));
        return;
    }
    // With range 0 to 10, a target at 9 and a mapped change from 2 to 5, the sum 12 is cut to 10.
    // The surplus is not remembered: moving back from 5 to 2 then gives 7, not 9.
    to.SetValue(LimitToParamRange(to.GetValue() + mappedNew - mappedLast, toInfo));
}

void CCaptureParamConnection::PropagateValue(ConnectedParam& from, ConnectedParam& to)
{
    // With the identity curve and the constraint, 80 sent to a side that ends at 50 makes the
    // sender follow to 50. The explicit push-back below is needed because a side already at 50 may
    // raise no change event; its 0.0 is a filler, as only diff mode reads lastFrom.
    const double mapped = Map(from, to, from.GetValue());
    to.SetValue(mapped);
    // The other side clamped or rounded the value: with the constraint, this side follows it.
    if (to.GetValue() != mapped && constraint && depth < kNestedDepth)
        Propagate(&to, &from, 0.0);
}

void CCaptureParamConnection::OnParam1Changed()
{
    Propagate(param1, param2, lastValue1);
}

void CCaptureParamConnection::OnParam2Changed()
{
    Propagate(param2, param1, lastValue2);
}

// A gesture is passed only to a side that is not in one already, and only a gesture that the
// connection began is ended by it: the user's own gesture on the other side is never cut short.
void CCaptureParamConnection::OnParam1BeginCapture()
{
    if (param2->IsCaptured())
        return;
    forwardedTo2 = true;
    param2->BeginCapture();
}

void CCaptureParamConnection::OnParam1EndCapture()
{
    if (!forwardedTo2)
        return;
    // Cleared before the call, so an end event that comes back finds no gesture left to end.
    forwardedTo2 = false;
    param2->EndCapture();
}

void CCaptureParamConnection::OnParam2BeginCapture()
{
    if (param1->IsCaptured())
        return;
    forwardedTo1 = true;
    param1->BeginCapture();
}

void CCaptureParamConnection::OnParam2EndCapture()
{
    if (!forwardedTo1)
        return;
    forwardedTo1 = false;
    param1->EndCapture();
}

} // namespace Mirren::DataModel::Objects
