// The recent history of a parameter as a read-only curve, for history displays such as a
// scrolling level trace: value as a function of time over the last seconds.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/MemberTimer.h"
#include "Mirren/Math/SweptValues.h"
#include "Mirren/System/PerformanceCounter.h"
#include "Mirren/System/PreciseCPUWatch.h"

namespace Mirren::DataModel::Objects
{

// Every refresh period a timer records the input's value at the time since construction. The
// curve's value at x (seconds, 0 the newest sample, negative into the past) is the newest sample
// for x >= 0 and the straight line between the recorded samples around x before it; where no
// samples surround x, the input description's default (0 without input). The input axis is the
// time axis from minus the time span to 0, the value axis a copy of the input's description.
//
// Pausing keeps the timer and the samples; time goes on meanwhile, so a pause leaves a gap in the
// recording. Each tick that finds the curve recording and connected notifies the value-changed
// event, also when it came too soon after the last one to add a sample; changing the time span
// or the refresh period empties the recording without notifying. The curve has no gestures: it is
// never captured and its capture events never fire.
//
// Single thread: the timer provider's, on which the input also changes. The input is borrowed
// and must outlive the object or be disconnected first; the provider and the counter must
// outlive the object.
class CCurveFromParamOverTime
    : public virtual TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>,
      public virtual Core::IDisconnect,
      public virtual Core::IRefreshTime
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
    CCurveFromParamOverTime(const CCurveFromParamOverTime&) = delete;
    CCurveFromParamOverTime& operator=(const CCurveFromParamOverTime&) = delete;
    // Disconnects and removes the timer, destroying its command.
    ~CCurveFromParamOverTime() override;

    // Releases the current input and records newInput from the next tick, taking its
    // description as the value axis and its default as the default of the recording. The
    // samples recorded so far stay. Null only disconnects.
    void SetInput(Input* newInput);
    // Releases the input: ticks record nothing, the samples stay readable and the default
    // returns to 0, without notifying.
    void Disconnect() override;

    // The span kept, in milliseconds: sizes the ring for one sample per refresh period, empties
    // it and rebuilds the time axis, also when the span is unchanged.
    void SetTimeSpan(int spanMs);

    // Registers a new timer at periodMs as given and resizes and empties the ring for the span,
    // also when the period is unchanged. A period below 1 ms counts as 1 ms for the ring.
    void SetRefreshTime(int periodMs) override;
    // The period the ring is sized for: below 1 ms reads 1.
    [[nodiscard]] int GetRefreshTime() const override;

    void SetPaused(bool isPaused) noexcept { isRecording = !isPaused; }
    [[nodiscard]] bool IsPaused() const noexcept { return !isRecording; }

    [[nodiscard]] const IConstCurveInfo& GetInfo() const override { return info; }
    [[nodiscard]] const IConstCurveInfo& GetConstInfo() const override { return info; }
    // For the creator, which names the recording; the value axis is replaced by the input's.
    [[nodiscard]] CCurveInfo& GetWritableInfo() noexcept { return info; }
    // The recording itself: the reference stays valid for the life of the object and its content
    // changes at every tick.
    [[nodiscard]] const Math::IFunction& GetValue() const override { return recording; }
    // A copy of the description's name (empty): a curve has no text form.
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
    Math::CSweptValues recording;
    CCurveInfo info;
    double refreshTimeMs = kDefaultRefreshTimeMs;
    bool isRecording = true;
    // Runs from construction on: sample times are read from it.
    System::CPreciseCPUWatch watch;
    // Runs Tick every refresh period.
    TMemberTimer<CCurveFromParamOverTime> timer;
    Core::TCommand<CCurveFromParamOverTime> inputInfoListener{
        this, &CCurveFromParamOverTime::ApplyInputInfo};
};

} // namespace Mirren::DataModel::Objects
