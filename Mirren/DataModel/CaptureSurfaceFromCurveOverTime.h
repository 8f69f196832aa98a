// The recent history of a curve as a read-only surface, for history displays such as a spectrum
// waterfall: x is time over the last seconds, y the curve's input and z its value.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/MemberTimer.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/SweptCurvesFunction.h"
#include "Mirren/System/PerformanceCounter.h"
#include "Mirren/System/PreciseCPUWatch.h"

namespace Mirren::DataModel::Objects
{

class IConstCurveInfo;

// Every refresh period a timer records a clone of the input's curve at the time since
// construction. The surface's value at (x, y) is the newest curve at y for x >= 0 and, for x
// seconds into the past (x < 0), the straight line between the recorded curves around that time,
// each taken at y; where no curves surround x, a constant curve at the default of the input's
// value axis (0 without input). The x axis is the time axis from minus the time span to 0; the y
// and z axes are copies of the input curve's input and value axes.
//
// Pausing keeps the timer and the curves; time goes on meanwhile, so a pause leaves a gap in the
// recording. Each tick that finds the surface recording and connected notifies the value-changed
// event, also when it came too soon after the last one to add a curve; a change of the time span
// and a disconnection notify too, while a new refresh period empties the recording without
// notifying. The surface has no
// gestures: it is never captured and its capture events never fire.
//
// Single thread: the timer provider's, on which the input also changes. The input is borrowed
// and must outlive the object or be disconnected first; the provider and the counter must
// outlive the object.
class CCaptureSurfaceFromCurveOverTime
    : public virtual TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>,
      public virtual Core::IDisconnect,
      public virtual Core::IRefreshTime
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
    CCaptureSurfaceFromCurveOverTime(const CCaptureSurfaceFromCurveOverTime&) = delete;
    CCaptureSurfaceFromCurveOverTime& operator=(const CCaptureSurfaceFromCurveOverTime&) = delete;
    // Disconnects and removes the timer, destroying its command.
    ~CCaptureSurfaceFromCurveOverTime() override;

    // Releases the current input and records newInput from the next tick, taking its axes as
    // the y and z axes and a constant curve at its value axis's default as the default of the
    // recording. The curves recorded so far stay. Null only disconnects.
    void SetInput(Input* newInput);
    // Releases the input: ticks record nothing, the curves stay readable and the default returns
    // to a constant 0; notifies the value-changed event.
    void Disconnect() override;

    // The span kept, in milliseconds: sizes the ring for one curve per refresh period, empties
    // it, rebuilds the time axis and notifies, also when the span is unchanged.
    void SetTimeSpan(int spanMs);

    // Registers a new timer at periodMs as given and resizes and empties the ring for the span,
    // also when the period is unchanged. A period below 1 ms counts as 1 ms for the ring.
    void SetRefreshTime(int periodMs) override;
    // The period the ring is sized for: below 1 ms reads 1.
    [[nodiscard]] int GetRefreshTime() const override;

    void SetPaused(bool isPaused) noexcept { isRecording = !isPaused; }
    [[nodiscard]] bool IsPaused() const noexcept { return !isRecording; }

    [[nodiscard]] const IConstSurfaceInfo& GetInfo() const override { return info; }
    [[nodiscard]] const IConstSurfaceInfo& GetConstInfo() const override { return info; }
    // For the creator, which names the recording; the y and z axes are replaced by the input's.
    [[nodiscard]] CSurfaceInfo& GetWritableInfo() noexcept { return info; }
    // The recording itself: the reference stays valid for the life of the object and its content
    // changes at every tick.
    [[nodiscard]] const Math::IBinaryFunction& GetValue() const override { return recording; }
    // A copy of the description's name (empty): a surface has no text form.
    [[nodiscard]] const char* GetValueAsText() const override;

    [[nodiscard]] bool IsCaptured() const override { return false; }
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return valueChanged; }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }

private:
    void Tick();
    void ApplyInputInfo();

    Input* input = nullptr;
    Core::CEventProvider valueChanged;
    Core::CEventProvider beginCapture;
    Core::CEventProvider endCapture;
    Math::CSweptCurvesFunction recording;
    CSurfaceInfo info;
    double refreshTimeMs = kDefaultRefreshTimeMs;
    bool isRecording = true;
    // Runs from construction on: sample times are read from it.
    System::CPreciseCPUWatch watch;
    // Runs Tick every refresh period.
    TMemberTimer<CCaptureSurfaceFromCurveOverTime> timer;
    Core::TCommand<CCaptureSurfaceFromCurveOverTime> inputInfoListener{
        this, &CCaptureSurfaceFromCurveOverTime::ApplyInputInfo};
};

} // namespace Mirren::DataModel::Objects
