// The curve recorder: the clone it adds, and the axes and default curve taken from the input
// curve's description.
#include "Mirren/DataModel/CaptureSurfaceFromCurveOverTime.h"

#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/Math/ConstantFunction.h"

namespace Mirren::DataModel::Objects
{

CCaptureSurfaceFromCurveOverTime::CCaptureSurfaceFromCurveOverTime(
    Input* input, System::ITimerProvider* timerProvider, const System::IPerformanceCounter& counter)
    : TCaptureSurfaceFromCurveOverTimeBase(timerProvider, counter)
{
    Start(input, kDefaultRefreshTimeMs, kDefaultTimeSpanMs);
}

CCaptureSurfaceFromCurveOverTime::~CCaptureSurfaceFromCurveOverTime()
{
    Disconnect();
}

void CCaptureSurfaceFromCurveOverTime::Disconnect()
{
    ReleaseInput();
    const Math::CConstantFunction zero(0.0);
    recording.SetDefaultCurve(&zero);
    valueChanged.Notify();
}

void CCaptureSurfaceFromCurveOverTime::SetTimeSpan(int spanMs)
{
    ResizeRecording(spanMs);
    info.SetXInfo(MakeRecordingTimeAxis(spanMs));
    valueChanged.Notify();
}

void CCaptureSurfaceFromCurveOverTime::Record(double timeSeconds)
{
    // A time not later than the newest sample's is refused; listeners hear of the tick anyway.
    (void)recording.AddCurve(timeSeconds, &input->GetValue());
}

void CCaptureSurfaceFromCurveOverTime::ApplyInputInfo()
{
    const IConstCurveInfo& inputInfo = input->GetInfo();
    const Math::CConstantFunction defaultCurve(inputInfo.GetValueInfo().GetDefault());
    recording.SetDefaultCurve(&defaultCurve);
    info.SetYInfo(inputInfo.GetInputInfo());
    info.SetZInfo(inputInfo.GetValueInfo());
}

} // namespace Mirren::DataModel::Objects
