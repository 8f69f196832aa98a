// The GUI thread's mirror of a parameter that changes on another thread (the audio or model
// thread): the source only raises flags, and a timer of the GUI thread turns them into events.
#pragma once

#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureObjectTimerProxyInterface.h"
#include "Mirren/DataModel/CaptureSourceFlags.h"
#include "Mirren/DataModel/MemberTimer.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/System/CriticalSection.h"

#include <atomic>

namespace Mirren::Core
{
class ILock;
} // namespace Mirren::Core

namespace Mirren::DataModel::Objects
{

// The read-only timer proxy of a parameter. The value is copied at once into a plain number, so
// reads never reach the source. Three listeners on the source only store a flag each; each tick
// of the GUI thread's timer (every 50 ms until SetRefreshTime changes it) runs Update, which
// fires, in this order, begin-capture, value-changed and end-capture. In poll-every-tick mode
// Update also reads the source when it reported nothing, and then fires only on a real change;
// that serves values that change without notifying (a transport position).
//
// Threads: everything but the three listeners runs on the GUI thread (the timer provider's).
// The source's events may fire on any thread; its event providers must accept registrations
// while another thread notifies (CMTEventProvider does). sourceLock, when given, is the lock the
// source's writers hold (the lock shared by a multi-threaded parameter); every read of the
// source's value and capture state, and every write with its read-back, then runs inside it.
//
// source, timerProvider and sourceLock are not owned and must outlive the proxy.
class CConstCaptureParamTimerProxy
    : public virtual TIConstCaptureObjectTimerProxy<TIConstCaptureObject<double, IConstParamInfo>>
{
public:
    using Source = TIConstCaptureObject<double, IConstParamInfo>;

    static constexpr int kDefaultRefreshTimeMs = 50;

    // Copies the source's value and capture state without firing anything and registers the
    // listeners, all in one hold of sourceLock, then the timer. Neither source nor timerProvider
    // may be null; sourceLock may.
    CConstCaptureParamTimerProxy(Source* source, System::ITimerProvider* timerProvider,
                                 Core::ILock* sourceLock = nullptr);
    CConstCaptureParamTimerProxy(const CConstCaptureParamTimerProxy&) = delete;
    CConstCaptureParamTimerProxy& operator=(const CConstCaptureParamTimerProxy&) = delete;
    // Removes the listeners from the source and the timer from the provider, destroying them:
    // no source event or tick reaches the proxy afterwards.
    ~CConstCaptureParamTimerProxy() override;

    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return valueChanged; }
    // The mirror, as the last Update or write through the proxy left it.
    [[nodiscard]] double GetValue() const override { return value; }

    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }
    [[nodiscard]] bool IsCaptured() const override { return capturing; }

    // The source's own description and text, read inside sourceLock: they are not mirrored.
    [[nodiscard]] const IConstParamInfo& GetInfo() const override;
    [[nodiscard]] const IConstParamInfo& GetConstInfo() const override;
    [[nodiscard]] const char* GetValueAsText() const override;

    // Takes over the capture state and a reported change (or, polling, the source's value).
    // A reported change fires value-changed even when the value read equals the mirror; a poll
    // without report fires only on a real change. While updates are disabled nothing is taken
    // over, capture changes included: they stay pending.
    void Update() override;
    void SetUpdateEnabled(bool isEnabled) override;

    // Replaces the timer by one of the new period, also when the period is the same.
    void SetRefreshTime(int periodMs) override;
    [[nodiscard]] int GetRefreshTime() const override { return timer.GetPeriodMs(); }

    // The timer's work: Update, unless paused.
    virtual void OnTimer();

    // Set once by the creator, right after construction.
    void SetPollEveryTick(bool isPolling) noexcept { isPollingEveryTick = isPolling; }

    // While paused, ticks do nothing; changes stay pending until the first tick after resuming.
    [[nodiscard]] bool IsPaused() const noexcept { return !isTimerRefreshEnabled.load(); }
    void SetPaused(bool isPaused) noexcept { isTimerRefreshEnabled.store(!isPaused); }

protected:
    [[nodiscard]] Core::ILock* GetSourceLock() const noexcept { return sourceLock; }
    [[nodiscard]] bool IsCapturing() const noexcept { return capturing; }
    void SetCapturing(bool isCapturing) noexcept { capturing = isCapturing; }
    void NotifyBeginCapture() { beginCapture.Notify(); }
    void NotifyEndCapture() { endCapture.Notify(); }
    void NotifyValueChanged() { valueChanged.Notify(); }
    // With the source lock held around a write: whether a change report is pending, and then
    // the report of the write taken over with the value the source kept. The result tells
    // whether the mirror changed.
    [[nodiscard]] bool IsValueChangePending() const noexcept
    {
        return sourceFlags.IsValueChangePending();
    }
    [[nodiscard]] bool TakeSourceValue();

private:
    // Stores the source's value in the mirror; true when it differs from the mirror.
    bool ReadSourceValue();

    Core::CEventProvider valueChanged;
    Core::CEventProvider beginCapture;
    Core::CEventProvider endCapture;
    // GUI thread: the capture state the proxy reports.
    bool capturing = false;
    // Raised by the source's thread, read and cleared by the GUI thread.
    Detail::CCaptureSourceFlags sourceFlags;
    double value = 0.0;
    Source* const source;
    // Atomic because a pause switch may be flipped from outside the GUI thread.
    std::atomic<bool> isTimerRefreshEnabled{true};
    System::CCriticalSection lock;
    // Guarded by lock.
    bool isUpdateEnabled = true;
    // GUI thread.
    bool isPollingEveryTick = false;
    Core::ILock* const sourceLock;
    // Runs OnTimer; declared last, so that it is removed before anything OnTimer reads goes.
    TMemberTimer<CConstCaptureParamTimerProxy> timer;
};

} // namespace Mirren::DataModel::Objects
