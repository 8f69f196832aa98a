// The curve binding: listeners on the curve while one is bound, the axes' descriptions taken from
// the curve's, and the curve evaluated between axis positions.
#include "Mirren/DataModel/Controls/CurveViewer.h"

#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/Math/Function.h"

namespace Mirren::DataModel::Controls
{

CCurveViewer::CCurveViewer(ConstCurve* curve) : events(*this)
{
    // The axes join events before the first Connect, which already sets their descriptions.
    for (CParamViewerConfig* axis : {&inputAxis, &valueAxis})
        events.AddAxis(*axis);
    Connect(curve);
}

CCurveViewer::~CCurveViewer()
{
    Connect(nullptr);
    for (CParamViewerConfig* axis : {&inputAxis, &valueAxis})
        events.RemoveAxis(*axis);
}

void CCurveViewer::Connect(ConstCurve* newCurve)
{
    if (curve != nullptr)
        events.Unhook(*curve, *curve);
    curve = newCurve;
    if (curve == nullptr)
    {
        inputAxis.Disconnect();
        valueAxis.Disconnect();
        return;
    }
    events.Hook(*curve, *curve);
    const Objects::IConstCurveInfo& info = curve->GetInfo();
    // The axes are given pointers into the curve's own description, which is why unbinding
    // disconnects them and the curve must not be destroyed while bound.
    inputAxis.SetParamInfo(&info.GetInputInfo());
    valueAxis.SetParamInfo(&info.GetValueInfo());
    events.changed.Notify();
}

void CCurveViewer::Disconnect()
{
    Connect(nullptr);
}

void CCurveViewer::Update()
{
    events.changed.Notify();
}

void CCurveViewer::SetVertical(bool vertical)
{
    // Setting the orientation it already has fires no event.
    if (vertical == isVertical)
        return;
    isVertical = vertical;
    events.NotifyConfigurationChanged();
}

double CCurveViewer::GetCurvePosition(double inputPosition, bool isClamped) const
{
    if (curve == nullptr)
        return valueAxis.GetDefaultPosition(true);
    // Input position to input value, through the curve, then to a value-axis position. With linear
    // axes of 0 to 10 and 0 to 80, position 0.5 gives input 5; a curve value of 20 there gives
    // 0.25. Unclamped, a curve value beyond the axis gives a position outside 0 to 1.
    const double input = inputAxis.PositionToValue(inputPosition);
    return valueAxis.ValueToPosition(curve->GetValue().Evaluate(input), isClamped);
}

void CCurveViewer::ResetPositionsCounts()
{
    inputAxis.ResetPositionsCount();
    valueAxis.ResetPositionsCount();
}

bool CCurveViewer::IsCaptured() const
{
    // Asked of the curve each time instead of being kept here, so a curve bound in mid-gesture
    // reports correctly.
    return curve != nullptr && curve->IsCaptured();
}

} // namespace Mirren::DataModel::Controls
