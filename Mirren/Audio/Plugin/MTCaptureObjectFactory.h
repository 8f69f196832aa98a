// The texts, curves, surfaces and custom properties of a plug-in that its processing side reads
// as copies: one owned value, guarded by the lock of its group, handed out copy by copy.
#pragma once

#include "Mirren/Audio/Plugin/MTCaptureFactoryValue.h"
#include "Mirren/Core/Lock.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/Core/ValueFactory.h"
#include "Mirren/DataModel/CaptureKind.h"
#include "Mirren/DataModel/CaptureValueFactory.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/MTEventProvider.h"

#include <atomic>
#include <type_traits>

namespace Mirren::Audio::Plugin
{

// A model value of the kind described by IConstInfo that readers never reference in place: they
// take a copy (CreateValue, TakeValue), which they own.
//
// It starts with the description's default (an empty text, the constant default curve or
// surface, the empty property value) and the changed flag set. Every SetValue sets the changed
// flag and fires the value-changed event, also when the value stays the same.
//
// Threads: any thread may set or copy. The lock given with SetLock (not owned, shared by a group
// of values; it must outlive the factory) guards the value and the changed flag; without one the
// factory guards them with a lock of its own. Events fire outside that lock.
template<typename IConstInfo, typename CInfo>
class TMTCaptureObjectFactory
    : public virtual DataModel::TICaptureObjectFactory<
          typename DataModel::TCaptureKind<IConstInfo>::Value, IConstInfo>,
      public virtual Core::ILock
{
public:
    using Value = typename DataModel::TCaptureKind<IConstInfo>::Value;
    using Copy = typename Core::TValueCopy<Value>::Type;

    TMTCaptureObjectFactory() : info("", "") { holder.SetValue(info.GetDefault()); }
    TMTCaptureObjectFactory(const TMTCaptureObjectFactory&) = delete;
    TMTCaptureObjectFactory& operator=(const TMTCaptureObjectFactory&) = delete;

    // Not RT. Gives the factory the lock of its group (null: its own lock), before the factory
    // is shared with other threads.
    void SetLock(Core::ILock* lock) noexcept { sharedLock = lock; }

    // The description through its writable class, for the owner that fills it before sharing.
    [[nodiscard]] CInfo& GetWritableInfo() noexcept { return info; }

    // Whether a value was set since the last TakeValue; no lock.
    [[nodiscard]] bool HasChanged() const noexcept { return isChanged.load(); }

    // Not RT (it copies). A copy of the value, owned by the caller, with the changed flag
    // cleared, both inside the lock, so that no set made in between goes unnoticed.
    [[nodiscard]] Copy TakeValue()
    {
        const Core::CScopedLock guard(&GetGuardLock());
        isChanged.store(false);
        return holder.CreateValue();
    }

    // Not RT. A copy of the value made inside the lock: a text from new char[] (null for a null
    // text), an object to delete.
    [[nodiscard]] Copy CreateValue() const override
    {
        const Core::CScopedLock guard(&GetGuardLock());
        return holder.CreateValue();
    }

    // Not RT. Stores a copy when the kind's policy calls the value different and sets the
    // changed flag, inside the lock; then fires the value-changed event, changed or not.
    void SetValue(Value value) override
    {
        {
            const Core::CScopedLock guard(&GetGuardLock());
            holder.SetValue(value);
            isChanged.store(true);
        }
        setEvent.Notify();
    }

    // The group's lock (or the factory's own), so that a reader or owner can group its steps
    // with a set.
    void Lock() override { GetGuardLock().Lock(); }
    void Unlock() override { GetGuardLock().Unlock(); }

    // The set event: it fires after every SetValue, on the setting thread.
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return setEvent; }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }
    [[nodiscard]] bool IsCaptured() const override { return isCapturing.load(); }

    // Take no lock. A repeated BeginCapture, or an EndCapture without a begin, does nothing.
    void BeginCapture() override
    {
        if (!isCapturing.exchange(true))
            beginCapture.Notify();
    }
    void EndCapture() override
    {
        if (isCapturing.exchange(false))
            endCapture.Notify();
    }

    [[nodiscard]] const IConstInfo& GetInfo() const override { return info; }
    [[nodiscard]] const IConstInfo& GetConstInfo() const override { return info; }

    // A text's copy ("" for a null text), made inside the lock; for the other kinds a copy of the
    // description's name. The caller releases it with delete[].
    [[nodiscard]] const char* GetValueAsText() const override
    {
        if constexpr (std::is_same_v<Value, const char*>)
        {
            const Core::CScopedLock guard(&GetGuardLock());
            return Detail::CopyText(holder.GetValue());
        }
        else
        {
            return Detail::CopyName(info);
        }
    }

    // A text is set as it is; the other kinds cannot be typed and ignore it.
    void SetValueFromText(const char* text) override
    {
        if constexpr (std::is_same_v<Value, const char*>)
            SetValue(text);
    }

    ~TMTCaptureObjectFactory() override = default;

private:
    [[nodiscard]] Core::ILock& GetGuardLock() const
    {
        return sharedLock != nullptr ? *sharedLock : ownLock;
    }

    Core::TValueFactory<Value, System::CMTEventProvider,
                        typename DataModel::TCaptureKind<IConstInfo>::Equals>
        holder;
    Core::ILock* sharedLock = nullptr;
    CInfo info;
    System::CMTEventProvider setEvent;
    System::CMTEventProvider beginCapture;
    System::CMTEventProvider endCapture;
    std::atomic<bool> isCapturing{false};
    std::atomic<bool> isChanged{true};
    // Guards the value when no group lock was given; mutable because copies lock it.
    mutable System::CCriticalSection ownLock;
};

} // namespace Mirren::Audio::Plugin
