// What the values that record another value over time share (the parameter history as a curve,
// the curve history as a surface): the timer that samples the input every refresh period, the
// ring sized from span and period, pausing, and the input's description followed as it changes.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/MemberTimer.h"
#include "Mirren/DataModel/ParamValueText.h"
#include "Mirren/DataModel/RecordingTime.h"
#include "Mirren/System/PerformanceCounter.h"
#include "Mirren/System/PreciseCPUWatch.h"

#include <algorithm>

namespace Mirren::DataModel::Objects
{

// Derived is the recording; it provides void SetTimeSpan(int spanMs), which calls
// ResizeRecording and shows the span on its time axis, void Record(double timeSeconds), which
// adds the input's value at that time to the recording, and void ApplyInputInfo(), which takes
// the connected input's description, and overrides Disconnect, calling ReleaseInput; it befriends
// this class. Value is the recording as the face shows it, ConstInfo and Info the description as
// the face shows it and as the creator names it, Input the face of the recorded value.
//
// Pausing keeps the timer and the recording; time goes on meanwhile, so a pause leaves a gap in
// the recording. Each tick that finds the value recording and connected notifies the
// value-changed event, also when it came too soon after the last one to add a sample. The
// recording has no gestures: it is never captured and its capture events never fire.
//
// Single thread: the timer provider's, on which the input also changes. The input is borrowed
// and must outlive the object or be disconnected first; the provider and the counter must
// outlive the object.
template<class Derived, class Value, class ConstInfo, class Info, class Input, class Recording>
class TRecordingOverTime : public virtual TIConstCaptureObject<Value, ConstInfo>,
                           public virtual Core::IDisconnect,
                           public virtual Core::IRefreshTime
{
public:
    TRecordingOverTime(const TRecordingOverTime&) = delete;
    TRecordingOverTime& operator=(const TRecordingOverTime&) = delete;
    // Removes the timer, destroying its command; Derived disconnects first.
    ~TRecordingOverTime() override = default;

    // Releases the current input and records newInput from the next tick, taking its
    // description (see Derived). The samples recorded so far stay. Null only disconnects.
    void SetInput(Input* newInput)
    {
        this->Disconnect();
        if (newInput == nullptr)
            return;
        input = newInput;
        ApplyInputInfo();
        input->GetInfo().GetChangedEvent().AddListener(inputInfoListener);
    }

    // Registers a new timer at periodMs as given and resizes and empties the ring for the span,
    // also when the period is unchanged. A period below 1 ms counts as 1 ms for the ring.
    void SetRefreshTime(int periodMs) override
    {
        refreshTimeMs = std::max(periodMs, 1);
        timer.Start(periodMs);
        (void)recording.SetCapacity(
            GetRecordingSampleCount(recording.GetDuration(), refreshTimeMs));
    }
    // The period the ring is sized for: below 1 ms reads 1.
    [[nodiscard]] int GetRefreshTime() const override { return static_cast<int>(refreshTimeMs); }

    void SetPaused(bool isPaused) noexcept { isRecording = !isPaused; }
    [[nodiscard]] bool IsPaused() const noexcept { return !isRecording; }

    [[nodiscard]] const ConstInfo& GetInfo() const override { return info; }
    [[nodiscard]] const ConstInfo& GetConstInfo() const override { return info; }
    // For the creator, which names the recording; the axes taken from the input are replaced.
    [[nodiscard]] Info& GetWritableInfo() noexcept { return info; }
    // The recording itself: the reference stays valid for the life of the object and its content
    // changes at every tick.
    [[nodiscard]] Value GetValue() const override { return recording; }
    // A copy of the description's name (empty): a recording has no text form.
    [[nodiscard]] const char* GetValueAsText() const override { return GetTextCopy(info); }

    [[nodiscard]] bool IsCaptured() const override { return false; }
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return valueChanged; }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }

protected:
    // Registers nothing until Start. timerProvider must not be null.
    TRecordingOverTime(System::ITimerProvider* timerProvider,
                       const System::IPerformanceCounter& counter)
        : watch(counter), timer(timerProvider, this, &TRecordingOverTime::Tick)
    {
    }

    // For Derived's constructor: connects input when it is not null, registers the timer at
    // refreshTimeMs, keeps spanMs, and starts the clock that sample times count from.
    void Start(Input* firstInput, int periodMs, int spanMs)
    {
        if (firstInput != nullptr)
            SetInput(firstInput);
        SetRefreshTime(periodMs);
        static_cast<Derived&>(*this).SetTimeSpan(spanMs);
        watch.Start();
    }

    // Stops listening to the input's description and forgets the input.
    void ReleaseInput()
    {
        if (input != nullptr)
            input->GetInfo().GetChangedEvent().RemoveListener(inputInfoListener);
        input = nullptr;
    }

    // Sizes the ring for one sample per refresh period over spanMs and empties it.
    void ResizeRecording(int spanMs)
    {
        const double spanSeconds = GetRecordingSpanSeconds(spanMs);
        recording.SetDuration(spanSeconds);
        (void)recording.SetCapacity(GetRecordingSampleCount(spanSeconds, refreshTimeMs));
    }

    Input* input = nullptr;
    Core::CEventProvider valueChanged;
    Recording recording;
    Info info;

private:
    void Tick()
    {
        if (!isRecording || input == nullptr)
            return;
        static_cast<Derived&>(*this).Record(GetRecordingTimeSeconds(watch));
        valueChanged.Notify();
    }
    void ApplyInputInfo()
    {
        if (input != nullptr)
            static_cast<Derived&>(*this).ApplyInputInfo();
    }

    Core::CEventProvider beginCapture;
    Core::CEventProvider endCapture;
    double refreshTimeMs = 1.0;
    bool isRecording = true;
    // Runs from Start on: sample times are read from it.
    System::CPreciseCPUWatch watch;
    // Runs Tick every refresh period.
    TMemberTimer<TRecordingOverTime> timer;
    Core::TCommand<TRecordingOverTime> inputInfoListener{this, &TRecordingOverTime::ApplyInputInfo};
};

} // namespace Mirren::DataModel::Objects
