// The curve recorder: the timer that clones the input's curve, the ring sized from span and
// period, and the axes taken from the input curve's description.
#include "Mirren/DataModel/CaptureSurfaceFromCurveOverTime.h"

#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/ParamValueText.h"
#include "Mirren/DataModel/RecordingTime.h"
#include "Mirren/Math/ConstantFunction.h"

#include <algorithm>

namespace Mirren::DataModel::Objects
{

CCaptureSurfaceFromCurveOverTime::CCaptureSurfaceFromCurveOverTime(
    Input* input, System::ITimerProvider* timerProvider, const System::IPerformanceCounter& counter)
    : watch(counter), timer(timerProvider, this, &CCaptureSurfaceFromCurveOverTime::Tick)
{
    if (input != nullptr)
        SetInput(input);
    SetRefreshTime(kDefaultRefreshTimeMs);
    SetTimeSpan(kDefaultTimeSpanMs);
    watch.Start();
}

CCaptureSurfaceFromCurveOverTime::~CCaptureSurfaceFromCurveOverTime()
{
    Disconnect();
}

void CCaptureSurfaceFromCurveOverTime::SetInput(Input* newInput)
{
    Disconnect();
    if (newInput == nullptr)
        return;
    input = newInput;
    ApplyInputInfo();
    input->GetInfo().GetChangedEvent().AddListener(inputInfoListener);
}

void CCaptureSurfaceFromCurveOverTime::Disconnect()
{
    if (input != nullptr)
        input->GetInfo().GetChangedEvent().RemoveListener(inputInfoListener);
    input = nullptr;
    const Math::CConstantFunction zero(0.0);
    recording.SetDefaultCurve(&zero);
    valueChanged.Notify();
}

void CCaptureSurfaceFromCurveOverTime::SetTimeSpan(int spanMs)
{
    const double spanSeconds = GetRecordingSpanSeconds(spanMs);
    recording.SetDuration(spanSeconds);
    recording.SetCapacity(GetRecordingSampleCount(spanSeconds, refreshTimeMs));
    info.SetXInfo(MakeRecordingTimeAxis(spanMs));
    valueChanged.Notify();
}

void CCaptureSurfaceFromCurveOverTime::SetRefreshTime(int periodMs)
{
    refreshTimeMs = std::max(periodMs, 1);
    timer.Start(periodMs);
    recording.SetCapacity(GetRecordingSampleCount(recording.GetDuration(), refreshTimeMs));
}

int CCaptureSurfaceFromCurveOverTime::GetRefreshTime() const
{
    return static_cast<int>(refreshTimeMs);
}

const char* CCaptureSurfaceFromCurveOverTime::GetValueAsText() const
{
    return GetTextCopy(info);
}

void CCaptureSurfaceFromCurveOverTime::Tick()
{
    if (!isRecording || input == nullptr)
        return;
    // A time not later than the newest sample's is refused; listeners hear of the tick anyway.
    (void)recording.AddCurve(GetRecordingTimeSeconds(watch), &input->GetValue());
    valueChanged.Notify();
}

void CCaptureSurfaceFromCurveOverTime::ApplyInputInfo()
{
    if (input == nullptr)
        return;
    const IConstCurveInfo& inputInfo = input->GetInfo();
    const Math::CConstantFunction defaultCurve(inputInfo.GetValueInfo().GetDefault());
    recording.SetDefaultCurve(&defaultCurve);
    info.SetYInfo(inputInfo.GetInputInfo());
    info.SetZInfo(inputInfo.GetValueInfo());
}

} // namespace Mirren::DataModel::Objects
