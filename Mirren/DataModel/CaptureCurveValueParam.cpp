// The curve evaluated at the input, recomputed on every read, with the two sources' gestures
// merged into one.
#include "Mirren/DataModel/CaptureCurveValueParam.h"

#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/ParamValueText.h"
#include "Mirren/Math/Function.h"

namespace Mirren::DataModel::Objects
{

// Computes a function of one parameter on demand and stores no result, so a reader gets the
// current value of both sources. The constructor binds the listeners to their handlers before
// SetCurve and SetInput register them with the sources. From then on a value change in either
// source is passed on as this object's own change, and listeners call GetValue to evaluate again.
// Gesture events set one flag per source, and the two flags together decide when a merged begin or
// end is fired.
CCaptureCurveValueParam::CCaptureCurveValueParam(Curve* curve, Input* input)
    : info(kParamTypeReal, 0.0, 0.0, 0.0),
      curveValueListener(this, &CCaptureCurveValueParam::OnSourceChanged),
      inputValueListener(this, &CCaptureCurveValueParam::OnSourceChanged),
      curveInfoListener(this, &CCaptureCurveValueParam::OnCurveInfoChanged),
      inputBeginListener(this, &CCaptureCurveValueParam::OnInputBeginCapture),
      inputEndListener(this, &CCaptureCurveValueParam::OnInputEndCapture),
      curveBeginListener(this, &CCaptureCurveValueParam::OnCurveBeginCapture),
      curveEndListener(this, &CCaptureCurveValueParam::OnCurveEndCapture)
{
    SetCurve(curve);
    SetInput(input);
}

CCaptureCurveValueParam::~CCaptureCurveValueParam()
{
    // The sources hold references to listeners that are members of this object, so they must be
    // removed before those members are destroyed.
    Disconnect();
}

void CCaptureCurveValueParam::SetCurve(Curve* newCurve)
{
    if (curve != nullptr)
    {
        curve->GetValueChangedEvent().RemoveListener(curveValueListener);
        curve->GetBeginCaptureEvent().RemoveListener(curveBeginListener);
        curve->GetEndCaptureEvent().RemoveListener(curveEndListener);
        curve->GetInfo().GetChangedEvent().RemoveListener(curveInfoListener);
    }
    curve = newCurve;
    if (curve == nullptr)
        return;
    // Runs after the null check because the handler dereferences curve, and before the listeners
    // are added so that the description already fits the new curve.
    OnCurveInfoChanged();
    curve->GetValueChangedEvent().AddListener(curveValueListener);
    curve->GetBeginCaptureEvent().AddListener(curveBeginListener);
    curve->GetEndCaptureEvent().AddListener(curveEndListener);
    curve->GetInfo().GetChangedEvent().AddListener(curveInfoListener);
}

void CCaptureCurveValueParam::SetInput(Input* newInput)
{
    if (input != nullptr)
    {
        input->GetValueChangedEvent().RemoveListener(inputValueListener);
        input->GetBeginCaptureEvent().RemoveListener(inputBeginListener);
        input->GetEndCaptureEvent().RemoveListener(inputEndListener);
    }
    input = newInput;
    if (input == nullptr)
        return;
    input->GetValueChangedEvent().AddListener(inputValueListener);
    input->GetBeginCaptureEvent().AddListener(inputBeginListener);
    input->GetEndCaptureEvent().AddListener(inputEndListener);
}

void CCaptureCurveValueParam::Disconnect()
{
    SetCurve(nullptr);
    SetInput(nullptr);
}

double CCaptureCurveValueParam::GetValue() const
{
    if (curve == nullptr || input == nullptr)
        return info.GetDefault();
    // Neither the input nor the result is clamped here; the description's range covers the curve's
    // output, not its input.
    return curve->GetValue().Evaluate(input->GetValue());
}

const char* CCaptureCurveValueParam::GetValueAsText() const
{
    return ValueToTextWithUnit(info, GetValue());
}

void CCaptureCurveValueParam::OnSourceChanged()
{
    valueChanged.Notify();
}

void CCaptureCurveValueParam::OnCurveInfoChanged()
{
    info.CopyFrom(&curve->GetInfo().GetValueInfo());
}

void CCaptureCurveValueParam::OnInputBeginCapture()
{
    BeginSourceCapture(isInputCaptured);
}

void CCaptureCurveValueParam::OnInputEndCapture()
{
    EndSourceCapture(isInputCaptured);
}

void CCaptureCurveValueParam::OnCurveBeginCapture()
{
    BeginSourceCapture(isCurveCaptured);
}

void CCaptureCurveValueParam::OnCurveEndCapture()
{
    EndSourceCapture(isCurveCaptured);
}

void CCaptureCurveValueParam::BeginSourceCapture(bool& isSourceCaptured)
{
    // Read before the flag is set, because the reference is to one of the two flags that
    // IsCaptured combines.
    const bool wasCaptured = IsCaptured();
    isSourceCaptured = true;
    if (!wasCaptured)
        beginCapture.Notify();
}

void CCaptureCurveValueParam::EndSourceCapture(bool& isSourceCaptured)
{
    const bool wasCaptured = IsCaptured();
    isSourceCaptured = false;
    // If the input begins, the curve begins and the input ends, the curve's flag still holds the
    // gesture open; only the curve's end fires the event. An end without a begin, from a source
    // connected in mid-gesture, finds wasCaptured false and fires nothing.
    if (wasCaptured && !IsCaptured())
        endCapture.Notify();
}

} // namespace Mirren::DataModel::Objects
