// The recent history of a curve as a read-only surface, for history displays such as a spectrum
// waterfall: x is time over the last seconds, y the curve's input and z its value.
#pragma once

#include "Mirren/DataModel/RecordingOverTime.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/SweptCurvesFunction.h"

namespace Mirren::DataModel::Objects
{

class IConstCurveInfo;
class CCaptureSurfaceFromCurveOverTime;

using TCaptureSurfaceFromCurveOverTimeBase = TRecordingOverTime<
    CCaptureSurfaceFromCurveOverTime, const Math::IBinaryFunction&, IConstSurfaceInfo, CSurfaceInfo,
    TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>, Math::CSweptCurvesFunction>;

// Every refresh period a timer records a clone of the input's curve at the time since
// construction. The surface's value at (x, y) is the newest curve at y for x >= 0 and, for x
// seconds into the past (x < 0), the straight line between the recorded curves around that time,
// each taken at y; where no curves surround x, a constant curve at the default of the input's
// value axis (0 without input). The x axis is the time axis from minus the time span to 0; the y
// and z axes are copies of the input curve's input and value axes. A change of the time span and
// a disconnection notify the value-changed event, while a new refresh period empties the
// recording without notifying; the recorder's rules otherwise (see TRecordingOverTime).
class CCaptureSurfaceFromCurveOverTime final : public TCaptureSurfaceFromCurveOverTimeBase
{
public:
    using Input = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;

    static constexpr int kDefaultRefreshTimeMs = 100;
    static constexpr int kDefaultTimeSpanMs = 10000;

    // Connects input when it is not null, registers the timer at 100 ms and keeps 10 seconds;
    // sample times count from here. timerProvider must not be null.
    CCaptureSurfaceFromCurveOverTime(
        Input* input, System::ITimerProvider* timerProvider,
        const System::IPerformanceCounter& counter = System::GetSystemPerformanceCounter());
    // Disconnects and removes the timer, destroying its command.
    ~CCaptureSurfaceFromCurveOverTime() override;

    // Releases the input: ticks record nothing, the curves stay readable and the default returns
    // to a constant 0; notifies the value-changed event.
    void Disconnect() override;

    // The span kept, in milliseconds: sizes the ring for one curve per refresh period, empties
    // it, rebuilds the time axis and notifies, also when the span is unchanged.
    void SetTimeSpan(int spanMs);

private:
    friend TCaptureSurfaceFromCurveOverTimeBase;

    void Record(double timeSeconds);
    // Takes the input curve's axes as the y and z axes and a constant curve at its value axis's
    // default as the default of the recording.
    void ApplyInputInfo();
};

} // namespace Mirren::DataModel::Objects
