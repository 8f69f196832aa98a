// The one implementation of the model value interfaces that every kind of value builds on: the
// description, the value with its change event, the set event, the gesture bracket and an
// optional lock around every write.
#pragma once

#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Lock.h"
#include "Mirren/DataModel/CaptureKind.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CaptureValueHolder.h"

#include <atomic>

namespace Mirren::DataModel
{

namespace Detail
{

// Holds an optional lock for the span of a scope.
class CCaptureLockGuard
{
public:
    explicit CCaptureLockGuard(Core::ILock* lock) : lock(lock)
    {
        if (lock != nullptr)
            lock->Lock();
    }
    CCaptureLockGuard(const CCaptureLockGuard&) = delete;
    CCaptureLockGuard& operator=(const CCaptureLockGuard&) = delete;
    ~CCaptureLockGuard()
    {
        if (lock != nullptr)
            lock->Unlock();
    }

private:
    Core::ILock* const lock;
};

} // namespace Detail

// A model value of the kind described by IConstInfo, with an owned description of class CInfo.
//
// EventProvider is Core::CEventProvider for values that live on one thread and
// System::CMTEventProvider for values shared by threads. Without a lock the object is not
// synchronised: it is used on its owner's thread. With a lock (not owned; it must outlive the
// object), SetValue, ApplyValue and the gesture bracket run inside it, their listeners included.
// GetValue and IsCaptured never take it: the capture state and a parameter's number are atomic,
// so that the audio thread may read them, whereas a text or an object read on another thread
// than its writers' stays valid only while the reader holds the lock. Every listener runs
// synchronously on the thread that made the change.
//
// Two events tell of a write: the value-changed event fires only when the kind's policy calls
// the new value different, the set event after every SetValue, changed or not.
template<typename IConstInfo, typename CInfo, typename EventProvider>
class TCaptureObject
    : public virtual TICaptureObject<typename TCaptureKind<IConstInfo>::Value, IConstInfo>
{
public:
    using Value = typename TCaptureKind<IConstInfo>::Value;
    using Holder =
        TCaptureValueHolder<Value, EventProvider, typename TCaptureKind<IConstInfo>::Equals>;

    // Starts with the kind's default description and its default value; lock may be null.
    explicit TCaptureObject(Core::ILock* lock)
        : info(TCaptureKind<IConstInfo>::CreateDefaultInfo()), holder(info.GetDefault()), lock(lock)
    {
    }
    TCaptureObject(const TCaptureObject&) = delete;
    TCaptureObject& operator=(const TCaptureObject&) = delete;

    // Without the lock. A text stays valid until the next store; an object is the held one.
    [[nodiscard]] Value GetValue() const override { return ReadValue(); }

    // Stores the value as the kind defines (StoreValue), then notifies the set event, whether or
    // not the value changed.
    void SetValue(Value value) override
    {
        const Detail::CCaptureLockGuard guard(lock);
        StoreValue(value);
        setEvent.Notify();
    }

    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override
    {
        return holder.GetValueChangedEvent();
    }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }
    [[nodiscard]] bool IsCaptured() const override
    {
        return isCapturing.load(std::memory_order_acquire);
    }

    // A repeated BeginCapture, or an EndCapture without a begin, does nothing. The flag changes
    // before the event fires, so listeners read the new state.
    void BeginCapture() override
    {
        const Detail::CCaptureLockGuard guard(lock);
        if (isCapturing.load(std::memory_order_relaxed))
            return;
        isCapturing.store(true, std::memory_order_release);
        beginCapture.Notify();
    }

    void EndCapture() override
    {
        const Detail::CCaptureLockGuard guard(lock);
        if (!isCapturing.load(std::memory_order_relaxed))
            return;
        isCapturing.store(false, std::memory_order_release);
        endCapture.Notify();
    }

    [[nodiscard]] const IConstInfo& GetInfo() const override { return info; }
    [[nodiscard]] const IConstInfo& GetConstInfo() const override { return info; }

    // The description through its writable class, for the value's creator, which fills it after
    // construction and then sets the value to its default.
    [[nodiscard]] CInfo& GetWritableInfo() noexcept { return info; }

    // Fires after every SetValue, also when the value did not change.
    [[nodiscard]] Core::IEventProvider& GetSetEvent() noexcept { return setEvent; }

    // Puts the value straight into the holder, inside the lock: the value-changed event fires on
    // a change, but StoreValue and the set event are bypassed.
    virtual void ApplyValue(Value value)
    {
        const Detail::CCaptureLockGuard guard(lock);
        holder.SetValue(value);
    }

    [[nodiscard]] virtual Value ReadValue() const { return holder.GetValue(); }

    ~TCaptureObject() override = default;

protected:
    // How a set stores its value: into the holder, which copies a text or clones an object and
    // stores nothing when the policy calls the value equal. Kinds override it to constrain or
    // reroute a store.
    virtual void StoreValue(Value value) { holder.SetValue(value); }

    [[nodiscard]] Holder& GetHolder() noexcept { return holder; }
    // The lock the writes run inside (null when the value has none), for a kind whose reads
    // must not meet a write half-way.
    [[nodiscard]] Core::ILock* GetLock() const noexcept { return lock; }

private:
    CInfo info;
    Holder holder;
    EventProvider setEvent;
    EventProvider beginCapture;
    EventProvider endCapture;
    // Written inside the lock, read from any thread without it.
    std::atomic<bool> isCapturing{false};
    Core::ILock* lock;
};

} // namespace Mirren::DataModel
