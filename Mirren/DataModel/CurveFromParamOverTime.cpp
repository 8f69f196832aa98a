// The parameter recorder: the timer that samples the input, the ring sized from span and period,
// and the axes taken from the input's description.
#include "Mirren/DataModel/CurveFromParamOverTime.h"

#include "Mirren/DataModel/ParamValueText.h"
#include "Mirren/DataModel/RecordingTime.h"

#include <algorithm>

namespace Mirren::DataModel::Objects
{

CCurveFromParamOverTime::CCurveFromParamOverTime(Input* input,
                                                 System::ITimerProvider* timerProvider,
                                                 const System::IPerformanceCounter& counter)
    : watch(counter), timer(timerProvider, this, &CCurveFromParamOverTime::Tick)
{
    if (input != nullptr)
        SetInput(input);
    SetRefreshTime(kDefaultRefreshTimeMs);
    SetTimeSpan(kDefaultTimeSpanMs);
    watch.Start();
}

CCurveFromParamOverTime::~CCurveFromParamOverTime()
{
    Disconnect();
}

void CCurveFromParamOverTime::SetInput(Input* newInput)
{
    Disconnect();
    if (newInput == nullptr)
        return;
    input = newInput;
    ApplyInputInfo();
    input->GetInfo().GetChangedEvent().AddListener(inputInfoListener);
}

void CCurveFromParamOverTime::Disconnect()
{
    if (input != nullptr)
        input->GetInfo().GetChangedEvent().RemoveListener(inputInfoListener);
    input = nullptr;
    recording.SetDefaultValue(0.0);
}

void CCurveFromParamOverTime::SetTimeSpan(int spanMs)
{
    const double spanSeconds = GetRecordingSpanSeconds(spanMs);
    recording.SetDuration(spanSeconds);
    recording.SetCapacity(GetRecordingSampleCount(spanSeconds, refreshTimeMs));
    info.SetInputInfo(MakeRecordingTimeAxis(spanMs));
}

void CCurveFromParamOverTime::SetRefreshTime(int periodMs)
{
    refreshTimeMs = std::max(periodMs, 1);
    timer.Start(periodMs);
    recording.SetCapacity(GetRecordingSampleCount(recording.GetDuration(), refreshTimeMs));
}

int CCurveFromParamOverTime::GetRefreshTime() const
{
    return static_cast<int>(refreshTimeMs);
}

const char* CCurveFromParamOverTime::GetValueAsText() const
{
    return GetTextCopy(info);
}

void CCurveFromParamOverTime::Tick()
{
    if (!isRecording || input == nullptr)
        return;
    // A time not later than the newest sample's is refused; listeners hear of the tick anyway.
    (void)recording.AddPoint(GetRecordingTimeSeconds(watch), input->GetValue());
    valueChanged.Notify();
}

void CCurveFromParamOverTime::ApplyInputInfo()
{
    if (input == nullptr)
        return;
    const IConstParamInfo& inputInfo = input->GetInfo();
    info.SetValueInfo(inputInfo);
    recording.SetDefaultValue(inputInfo.GetDefault());
}

} // namespace Mirren::DataModel::Objects
