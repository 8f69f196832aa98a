// What the two kinds of shared value factories of a plug-in have in common: the description, the
// group's lock, the changed flag, the capture state and the events.
#pragma once

#include "Mirren/Core/Lock.h"
#include "Mirren/DataModel/CaptureValueFactory.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/MTEventProvider.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace Mirren::Audio::Plugin
{

// The part of a shared value factory that does not depend on how the value is kept: T is the
// value type of the kind described by IConstInfo. The derived factory keeps the value, sets the
// changed flag and fires the value-changed event by its own rules.
//
// Threads: the lock given with SetLock (not owned, shared by a group of values; it must outlive
// the factory) is the one GetGuardLock hands out; without one the factory has a lock of its own.
// The capture state and the changed flag are atomic and need no lock.
// Listeners of the events run on the notifying thread, outside every lock of the factory.
template<typename T, typename IConstInfo, typename CInfo>
class TMTCaptureFactoryBase : public virtual DataModel::TICaptureObjectFactory<T, IConstInfo>,
                              public virtual Core::ILock
{
public:
    TMTCaptureFactoryBase(const TMTCaptureFactoryBase&) = delete;
    TMTCaptureFactoryBase& operator=(const TMTCaptureFactoryBase&) = delete;

    // Not RT. Gives the factory the lock of its group (null: its own lock), before the factory
    // is shared with other threads.
    void SetLock(Core::ILock* lock) noexcept { sharedLock = lock; }

    // The description through its writable class, for the owner that fills it before sharing.
    [[nodiscard]] CInfo& GetWritableInfo() noexcept { return info; }

    // RT: whether the value changed since the reader last took it; no lock.
    [[nodiscard]] bool HasChanged() const noexcept { return isChanged.load(); }

    // The group's lock (or the factory's own), so that a reader or owner can group its steps
    // with a change of the value.
    void Lock() override { GetGuardLock().Lock(); }
    void Unlock() override { GetGuardLock().Unlock(); }

    // Fires on the changing thread, outside the lock.
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return valueChanged; }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }
    [[nodiscard]] bool IsCaptured() const override { return isCapturing.load(); }

    // Never take the value's lock, and run the listeners outside any lock: the events' providers
    // lock their listener lists only while stepping through them. A repeated BeginCapture, or an
    // EndCapture without a begin, does nothing.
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

    // A text is set as it is; the other kinds cannot be typed and ignore it.
    void SetValueFromText(const char* text) override
    {
        if constexpr (std::is_same_v<T, const char*>)
            this->SetValue(text);
    }

    // Not RT, before the factory is shared: the count that each later change raises (not owned;
    // it must outlive the factory; null: none).
    void SetChangeCounter(std::atomic<uint64_t>* counter) noexcept { changeCount = counter; }

    ~TMTCaptureFactoryBase() override = default;

protected:
    // The description has an empty name and comment; the changed flag is set.
    TMTCaptureFactoryBase() : info("", "") {}

    [[nodiscard]] Core::ILock& GetGuardLock() const
    {
        return sharedLock != nullptr ? *sharedLock : ownLock;
    }

    // A change is counted after its flag is set: a reader that reads the count, then the flags,
    // finds every change counted up to then.
    void SetChanged(bool hasChanged) noexcept
    {
        isChanged.store(hasChanged);
        if (hasChanged && changeCount != nullptr)
            changeCount->fetch_add(1);
    }
    void NotifyValueChanged() { valueChanged.Notify(); }

private:
    Core::ILock* sharedLock = nullptr;
    CInfo info;
    System::CMTEventProvider valueChanged;
    System::CMTEventProvider beginCapture;
    System::CMTEventProvider endCapture;
    std::atomic<bool> isCapturing{false};
    std::atomic<bool> isChanged{true};
    std::atomic<uint64_t>* changeCount = nullptr;
    // Guards the value when no group lock was given; mutable because copies lock it.
    mutable System::CCriticalSection ownLock;
};

} // namespace Mirren::Audio::Plugin
