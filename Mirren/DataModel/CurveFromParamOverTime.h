// The recent history of a parameter as a read-only curve, for history displays such as a
// scrolling level trace: value as a function of time over the last seconds.
#pragma once

#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/RecordingOverTime.h"
#include "Mirren/Math/SweptValues.h"

namespace Mirren::DataModel::Objects
{

class CCurveFromParamOverTime;

using TCurveFromParamOverTimeBase =
    TRecordingOverTime<CCurveFromParamOverTime, const Math::IFunction&, IConstCurveInfo, CCurveInfo,
                       TIConstCaptureObject<double, IConstParamInfo>, Math::CSweptValues>;

// Every refresh period a timer records the input's value at the time since construction. The
// curve's value at x (seconds, 0 the newest sample, negative into the past) is the newest sample
// for x >= 0 and the straight line between the recorded samples around x before it; where no
// samples surround x, the input description's default (0 without input). The input axis is the
// time axis from minus the time span to 0, the value axis a copy of the input's description.
// Changing the time span or the refresh period empties the recording without notifying; the
// recorder's rules otherwise (see TRecordingOverTime).
class CCurveFromParamOverTime final : public TCurveFromParamOverTimeBase
{
public:
    using Input = TIConstCaptureObject<double, IConstParamInfo>;

    static constexpr int kDefaultRefreshTimeMs = 50;
    static constexpr int kDefaultTimeSpanMs = 10000;

    // Connects input when it is not null, registers the timer at 50 ms and keeps 10 seconds;
    // sample times count from here. timerProvider must not be null.
    CCurveFromParamOverTime(
        Input* input, System::ITimerProvider* timerProvider,
        const System::IPerformanceCounter& counter = System::GetSystemPerformanceCounter());
    // Disconnects and removes the timer, destroying its command.
    ~CCurveFromParamOverTime() override;

    // Releases the input: ticks record nothing, the samples stay readable and the default
    // returns to 0, without notifying.
    void Disconnect() override;

    // The span kept, in milliseconds: sizes the ring for one sample per refresh period, empties
    // it and rebuilds the time axis, also when the span is unchanged.
    void SetTimeSpan(int spanMs);

private:
    friend TCurveFromParamOverTimeBase;

    void Record(double timeSeconds);
    // Takes the input's description as the value axis and its default as the recording's.
    void ApplyInputInfo();
};

} // namespace Mirren::DataModel::Objects
