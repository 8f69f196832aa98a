// The GUI thread's mirror of a curve, surface, text or custom property that changes on another
// thread: the source only raises flags, and a timer of the GUI thread turns them into events.
#pragma once

#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/DataModel/CaptureObjectTimerProxyInterface.h"
#include "Mirren/DataModel/CaptureSourceFlags.h"
#include "Mirren/DataModel/GenericCaptureObject.h"
#include "Mirren/DataModel/MemberTimer.h"
#include "Mirren/System/CriticalSection.h"

#include <atomic>
#include <cstring>
#include <memory>

namespace Mirren::DataModel
{

namespace Detail
{

// The proxy's own copy of the source's value, or nothing. T is the value type as the model
// interfaces pass it: a text pointer or a constant reference to an object.
template<typename T>
class TTimerProxyMirror;

// A text is copied into a buffer of its own; a null text is a value of its own.
template<>
class TTimerProxyMirror<const char*>
{
public:
    [[nodiscard]] bool IsFilled() const noexcept { return isFilled; }

    void Fill(const char* text)
    {
        copy.reset();
        if (text != nullptr)
        {
            const std::size_t bytes = std::strlen(text) + 1;
            copy = std::make_unique<char[]>(bytes);
            std::memcpy(copy.get(), text, bytes);
        }
        isFilled = true;
    }

    void Clear() noexcept
    {
        copy.reset();
        isFilled = false;
    }

    // Only while filled.
    [[nodiscard]] const char* Get() const noexcept { return copy.get(); }

private:
    std::unique_ptr<char[]> copy;
    bool isFilled = false;
};

// An object (curve, surface, custom property value) is held as its clone.
template<typename X>
class TTimerProxyMirror<const X&>
{
public:
    [[nodiscard]] bool IsFilled() const noexcept { return copy != nullptr; }
    void Fill(const X& value) { copy.reset(value.Clone()); }
    void Clear() noexcept { copy.reset(); }
    // Only while filled.
    [[nodiscard]] const X& Get() const noexcept { return *copy; }

private:
    std::unique_ptr<X> copy;
};

} // namespace Detail

// The read-only timer proxy of a model value of kind (T, IConstInfo), on the GUI thread.
//
// Three listeners on the source only store a flag each (a value change, the capture state); a
// timer of the GUI thread's provider (every 50 ms until SetRefreshTime changes it) fires, at
// most once per tick and in this order, begin-capture, value-changed and end-capture. The value
// is copied lazily: a tick that takes over a change drops the copy, and the next GetValue takes
// a new one from the source, so a large curve is copied at most once per reported change.
//
// Threads: everything but the three listeners runs on the GUI thread (the timer provider's).
// The source's events may fire on any thread; its event providers must accept registrations
// while another thread notifies (CMTEventProvider does). sourceLock, when given, is the lock the
// source's writers hold (the lock shared by a multi-threaded value); every read of the source
// (its value and capture state) and every write with its read-back then runs inside it, so that
// a value another thread replaces is never copied half-way or after it was freed.
//
// source, timerProvider and sourceLock are not owned and must outlive the proxy.
template<typename T, typename IConstInfo>
class TConstCaptureObjectTimerProxy
    : public virtual TIConstCaptureObjectTimerProxy<TIConstCaptureObject<T, IConstInfo>>
{
public:
    using Source = TIConstCaptureObject<T, IConstInfo>;

    static constexpr int kDefaultRefreshTimeMs = 50;

    // Takes the source's capture state without firing anything and registers the listeners, in
    // one hold of sourceLock, then the timer. Neither source nor timerProvider may be null;
    // sourceLock may.
    TConstCaptureObjectTimerProxy(Source* source, System::ITimerProvider* timerProvider,
                                  Core::ILock* sourceLock = nullptr);
    TConstCaptureObjectTimerProxy(const TConstCaptureObjectTimerProxy&) = delete;
    TConstCaptureObjectTimerProxy& operator=(const TConstCaptureObjectTimerProxy&) = delete;
    // Removes the listeners from the source and the timer from the provider, destroying them:
    // no source event or tick reaches the proxy afterwards.
    ~TConstCaptureObjectTimerProxy() override;

    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return valueChanged; }
    // The proxy's copy, taken from the source first when the last tick dropped it. Valid until a
    // tick takes over a change or a write through the proxy replaces it.
    [[nodiscard]] T GetValue() const override;

    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }
    [[nodiscard]] bool IsCaptured() const override { return capturing; }

    // The source's own description and text, read inside sourceLock: they are not mirrored.
    [[nodiscard]] const IConstInfo& GetInfo() const override;
    [[nodiscard]] const IConstInfo& GetConstInfo() const override { return GetInfo(); }
    [[nodiscard]] const char* GetValueAsText() const override;

    // Takes over a reported value change: drops the copy and fires value-changed. Does nothing
    // while updates are disabled; the change then stays pending.
    void Update() override;
    void SetUpdateEnabled(bool isEnabled) override;

    // Replaces the timer by one of the new period, also when the period is the same.
    void SetRefreshTime(int periodMs) override;
    [[nodiscard]] int GetRefreshTime() const override { return timer.GetPeriodMs(); }

    // The timer's work: follows the capture state and runs Update, unless paused.
    virtual void OnTimer();

    // While paused, ticks do nothing; changes stay pending until the first tick after resuming.
    [[nodiscard]] bool IsPaused() const noexcept { return !isTimerRefreshEnabled.load(); }
    void SetPaused(bool isPaused) noexcept { isTimerRefreshEnabled.store(!isPaused); }

protected:
    [[nodiscard]] Core::ILock* GetSourceLock() const noexcept { return sourceLock; }
    [[nodiscard]] bool IsCapturing() const noexcept { return capturing; }
    void SetCapturing(bool isCapturing) noexcept { capturing = isCapturing; }
    void NotifyBeginCapture() { beginCapture.Notify(); }
    void NotifyEndCapture() { endCapture.Notify(); }
    // After a write through the proxy, with the source lock held: replaces the copy by the
    // value the source kept (limited, or unchanged when the write was refused) and forgets the
    // change report of that write.
    void TakeSourceValue();
    void NotifyValueChanged() { valueChanged.Notify(); }

private:
    using Self = TConstCaptureObjectTimerProxy;

    Core::CEventProvider valueChanged;
    Core::CEventProvider beginCapture;
    Core::CEventProvider endCapture;
    // GUI thread: the capture state the proxy reports.
    bool capturing = false;
    // Raised by the source's thread, read and cleared by the GUI thread.
    Detail::CCaptureSourceFlags sourceFlags;
    // A cache filled by the const GetValue.
    mutable Detail::TTimerProxyMirror<T> mirror;
    Source* const source;
    // Atomic because a pause switch may be flipped from outside the GUI thread.
    std::atomic<bool> isTimerRefreshEnabled{true};
    System::CCriticalSection lock;
    // Guarded by lock.
    bool isUpdateEnabled = true;
    Core::ILock* const sourceLock;
    // Runs OnTimer; declared last, so that it is removed before anything OnTimer reads goes.
    TMemberTimer<Self> timer;
};

template<typename T, typename IConstInfo>
TConstCaptureObjectTimerProxy<T, IConstInfo>::TConstCaptureObjectTimerProxy(
    Source* source, System::ITimerProvider* timerProvider, Core::ILock* sourceLock)
    : source(source), sourceLock(sourceLock), timer(timerProvider, this, &Self::OnTimer)
{
    {
        const Detail::CCaptureLockGuard guard(sourceLock);
        capturing = source->IsCaptured();
        sourceFlags.Connect(source->GetBeginCaptureEvent(), source->GetEndCaptureEvent(),
                            source->GetValueChangedEvent(), capturing);
    }
    timer.Start(kDefaultRefreshTimeMs);
}

template<typename T, typename IConstInfo>
TConstCaptureObjectTimerProxy<T, IConstInfo>::~TConstCaptureObjectTimerProxy()
{
    sourceFlags.Disconnect();
    timer.Stop();
}

template<typename T, typename IConstInfo>
T TConstCaptureObjectTimerProxy<T, IConstInfo>::GetValue() const
{
    if (!mirror.IsFilled())
    {
        const Detail::CCaptureLockGuard guard(sourceLock);
        mirror.Fill(source->GetValue());
    }
    return mirror.Get();
}

template<typename T, typename IConstInfo>
const IConstInfo& TConstCaptureObjectTimerProxy<T, IConstInfo>::GetInfo() const
{
    const Detail::CCaptureLockGuard guard(sourceLock);
    return source->GetInfo();
}

template<typename T, typename IConstInfo>
const char* TConstCaptureObjectTimerProxy<T, IConstInfo>::GetValueAsText() const
{
    // A text source copies its text here: a writer of another thread must not free it meanwhile.
    const Detail::CCaptureLockGuard guard(sourceLock);
    return source->GetValueAsText();
}

template<typename T, typename IConstInfo>
void TConstCaptureObjectTimerProxy<T, IConstInfo>::Update()
{
    const Core::CScopedLock guard(&lock);
    if (!isUpdateEnabled)
        return;
    if (!sourceFlags.TakeValueChange())
        return;
    mirror.Clear();
    valueChanged.Notify();
}

template<typename T, typename IConstInfo>
void TConstCaptureObjectTimerProxy<T, IConstInfo>::SetUpdateEnabled(bool isEnabled)
{
    const Core::CScopedLock guard(&lock);
    isUpdateEnabled = isEnabled;
}

template<typename T, typename IConstInfo>
void TConstCaptureObjectTimerProxy<T, IConstInfo>::SetRefreshTime(int periodMs)
{
    timer.Start(periodMs);
}

template<typename T, typename IConstInfo>
void TConstCaptureObjectTimerProxy<T, IConstInfo>::OnTimer()
{
    if (!isTimerRefreshEnabled.load())
        return;
    const bool wasCapturing = capturing;
    capturing = sourceFlags.IsCaptureReported();
    // A gesture's begin is seen before the values it produced, its end after them.
    if (capturing && !wasCapturing)
        beginCapture.Notify();
    Update();
    if (!capturing && wasCapturing)
        endCapture.Notify();
}

template<typename T, typename IConstInfo>
void TConstCaptureObjectTimerProxy<T, IConstInfo>::TakeSourceValue()
{
    mirror.Fill(source->GetValue());
    sourceFlags.ClearValueChange();
}

// The four kinds of the model are instantiated once, in ConstCaptureObjectTimerProxy.cpp.
extern template class TConstCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>;
extern template class TConstCaptureObjectTimerProxy<const Math::IFunction&,
                                                    Objects::IConstCurveInfo>;
extern template class TConstCaptureObjectTimerProxy<const Math::IBinaryFunction&,
                                                    Objects::IConstSurfaceInfo>;
extern template class TConstCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&,
                                                    Objects::IConstCustomPropertyInfo>;

} // namespace Mirren::DataModel
