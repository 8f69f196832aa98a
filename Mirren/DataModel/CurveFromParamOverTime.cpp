// The parameter recorder: the sample it adds, and the axes and default taken from the input's
// description.
#include "Mirren/DataModel/CurveFromParamOverTime.h"

namespace Mirren::DataModel::Objects
{

CCurveFromParamOverTime::CCurveFromParamOverTime(Input* input,
                                                 System::ITimerProvider* timerProvider,
                                                 const System::IPerformanceCounter& counter)
    : TCurveFromParamOverTimeBase(timerProvider, counter)
{
    Start(input, kDefaultRefreshTimeMs, kDefaultTimeSpanMs);
}

CCurveFromParamOverTime::~CCurveFromParamOverTime()
{
    Disconnect();
}

void CCurveFromParamOverTime::Disconnect()
{
    ReleaseInput();
    recording.SetDefaultValue(0.0);
}

void CCurveFromParamOverTime::SetTimeSpan(int spanMs)
{
    ResizeRecording(spanMs);
    info.SetInputInfo(MakeRecordingTimeAxis(spanMs));
}

void CCurveFromParamOverTime::Record(double timeSeconds)
{
    // A time not later than the newest sample's is refused; listeners hear of the tick anyway.
    (void)recording.AddPoint(timeSeconds, input->GetValue());
}

void CCurveFromParamOverTime::ApplyInputInfo()
{
    const IConstParamInfo& inputInfo = input->GetInfo();
    info.SetValueInfo(inputInfo);
    recording.SetDefaultValue(inputInfo.GetDefault());
}

} // namespace Mirren::DataModel::Objects
