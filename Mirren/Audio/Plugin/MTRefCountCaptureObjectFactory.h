// The texts, curves, surfaces and custom properties that a plug-in's processing side shares with
// the threads that write them: every value is published as an immutable counted snapshot, so the
// processing side reads it without copying, allocating or freeing.
#pragma once

#include "Mirren/Audio/Plugin/MTCaptureFactoryBase.h"
#include "Mirren/Audio/Plugin/MTCaptureFactoryValue.h"
#include "Mirren/Core/RefCountItem.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/DataModel/CaptureKind.h"
#include "Mirren/System/CriticalSection.h"

#include <atomic>
#include <list>
#include <type_traits>

namespace Mirren::Audio::Plugin
{

// A model value of the kind described by IConstInfo (T is its value type: const char* or a
// constant reference to a function or property object), kept as a chain of snapshots.
//
// Each real change makes a new snapshot, a counted item that owns its own copy of the value, and
// makes it current; the replaced snapshot goes to a release list and is freed by a later purge
// once nobody else holds it. A reader therefore never sees a value change or vanish under it and
// never frees one itself: frees happen on the publishing thread or wherever PurgeReleased runs.
// HasChanged says whether a snapshot was published since the last TakeSnapshot; the
// value-changed event fires after each publication, on the publishing thread.
//
// Threads: any thread may publish (SetValue, AdoptValue) or copy (CreateValue); the processing
// side reads with HasChanged and TakeSnapshot, which take no lock at all: the current snapshot is
// an atomic pointer, so a reader never waits for a writer, a copy or a holder of Lock(). The lock
// given with SetLock (not owned, shared by a group of values; it must outlive the factory) orders
// the publications and the copies, so that a thread holding Lock() sees the group's values stay
// put; without one the factory orders them with a lock of its own. The release list has its own
// lock, never held together with the first. Events fire outside both locks.
template<typename T, typename IConstInfo, typename CInfo>
class TMTRefCountCaptureObjectFactory : public TMTCaptureFactoryBase<T, IConstInfo, CInfo>
{
public:
    using Item = Core::IRefCountItem<T>;
    using Snapshot = Core::RefCountItemPtr<T>;
    using Copy = typename Core::TValueCopy<T>::Type;

    static_assert(std::is_same_v<T, typename DataModel::TCaptureKind<IConstInfo>::Value>,
                  "the value type is the one of the description's kind");

    // Without a snapshot until the first publication; the changed flag is set. The description
    // has an empty name and comment.
    TMTRefCountCaptureObjectFactory() = default;
    TMTRefCountCaptureObjectFactory(const TMTRefCountCaptureObjectFactory&) = delete;
    TMTRefCountCaptureObjectFactory& operator=(const TMTRefCountCaptureObjectFactory&) = delete;

    // RT: a counted reference to the current snapshot (empty before the first publication);
    // clears the changed flag. Takes no lock and never waits. The flag is cleared before the
    // snapshot is read, so a publication that lands in between flags a change again instead of
    // going unnoticed. Dropping the reference never frees the snapshot while the factory exists;
    // after the factory is gone the last reference frees it.
    [[nodiscard]] Snapshot TakeSnapshot() noexcept
    {
        this->SetChanged(false);
        return TakeReference();
    }

    // Not RT. A new copy of the current value that the caller owns (a text from new char[], an
    // object to delete); null before the first publication.
    [[nodiscard]] Copy CreateValue() const override
    {
        // Inside the lock, no publication replaces the snapshot, so the factory's own reference
        // keeps it alive through the copy.
        const Core::CScopedLock guard(&this->GetGuardLock());
        const Item* const held = current.load();
        if (held == nullptr)
            return nullptr;
        return Detail::TMTCaptureFactoryValue<T>::CreateCopy(held->Get());
    }

    // Not RT. Publishes a copy of value unless it is the current value (texts: the same bytes, a
    // null text reading as ""; custom properties: IsEqual; curves and surfaces: the very object
    // the current snapshot holds). Then purges the release list; notifies the value-changed event
    // only after a publication, outside the locks.
    void SetValue(T value) override
    {
        const bool isNew = !IsCurrent(value);
        Item* const replaced =
            isNew ? MakeCurrent(Detail::TMTCaptureFactoryValue<T>::CreateItem(value)) : nullptr;
        ReleaseAndPurge(replaced);
        if (isNew)
            this->NotifyValueChanged();
    }

    // Not RT. As SetValue, but publishes value itself, which the factory owns from now on (a
    // text from new char[], an object from new); a value equal to the current one is deleted
    // instead. Null, and the object the current snapshot holds, are ignored.
    virtual void AdoptValue(Copy value)
    {
        if (value == nullptr || IsHeld(value))
            return;
        const bool isNew = !IsCurrent(Detail::TMTCaptureFactoryValue<T>::AsValue(value));
        if (!isNew)
            Detail::TMTCaptureFactoryValue<T>::Delete(value);
        Item* const replaced =
            isNew ? MakeCurrent(Detail::TMTCaptureFactoryValue<T>::AdoptItem(value)) : nullptr;
        ReleaseAndPurge(replaced);
        if (isNew)
            this->NotifyValueChanged();
    }

    // Not RT. Frees every replaced snapshot that nobody but the release list holds; one still
    // held by a reader stays for a later purge, and so does every one when a reader is taking a
    // snapshot at that very moment.
    void PurgeReleased()
    {
        const Core::CScopedLock guard(&releaseLock);
        PurgeListed();
    }

    // A text's copy ("" before the first publication), made inside the lock; for the other kinds
    // a copy of the description's name. The caller releases it with delete[].
    [[nodiscard]] const char* GetValueAsText() const override
    {
        if constexpr (std::is_same_v<T, const char*>)
        {
            const Core::CScopedLock guard(&this->GetGuardLock());
            const Item* const held = current.load();
            return Detail::CopyText(held == nullptr ? nullptr : held->Get());
        }
        else
        {
            return Detail::CopyName(this->GetInfo());
        }
    }

    // Releases the current snapshot and every listed one once: a snapshot that a reader still
    // holds lives until that reader drops it.
    ~TMTRefCountCaptureObjectFactory() override
    {
        if (Item* const held = current.load(); held != nullptr)
            held->Release();
        const Core::CScopedLock guard(&releaseLock);
        for (Item* item : released)
            item->Release();
        released.clear();
    }

private:
    // Compared through a reference of our own, since another publisher may replace the current
    // snapshot meanwhile; the reference keeps the purge from freeing it under the comparison.
    [[nodiscard]] bool IsCurrent(T value)
    {
        const Snapshot held = TakeReference();
        return held &&
               Detail::TMTCaptureFactoryValue<T>::template IsSame<IConstInfo>(held->Get(), value);
    }

    [[nodiscard]] bool IsHeld(Copy value)
    {
        const Snapshot held = TakeReference();
        return held && Detail::TMTCaptureFactoryValue<T>::Address(held->Get()) == value;
    }

    // RT. Between reading the pointer and counting the reference, a publication may list the
    // snapshot as replaced; the reader is counted in flight across both steps, and purges free
    // nothing while any reader is, so the snapshot cannot be freed before it is counted.
    [[nodiscard]] Snapshot TakeReference() const noexcept
    {
        numReadersInFlight.fetch_add(1);
        Snapshot snapshot(current.load());
        numReadersInFlight.fetch_sub(1);
        return snapshot;
    }

    // item has the count 1, which becomes the factory's reference; returns the replaced
    // snapshot (null for the first), whose reference passes to the caller. The snapshot is
    // replaced before the changed flag is set, so that a reader that cleared the flag and then
    // read the old snapshot finds the flag set again.
    [[nodiscard]] Item* MakeCurrent(Item* item)
    {
        const Core::CScopedLock guard(&this->GetGuardLock());
        Item* const replaced = current.exchange(item);
        this->SetChanged(true);
        return replaced;
    }

    // Lists replaced (when not null) with the reference it brings, then purges.
    void ReleaseAndPurge(Item* replaced)
    {
        const Core::CScopedLock guard(&releaseLock);
        if (replaced != nullptr)
            released.push_back(replaced);
        PurgeListed();
    }

    // Runs inside the release lock, after every listed snapshot stopped being current. A reader
    // in flight may have read a listed snapshot's pointer without counting it yet, so nothing is
    // freed while one is; with none in flight, every reader that read a listed snapshot has
    // counted it, and a count of 1 is the list's own reference: nobody holds the snapshot, and
    // nobody can take one any more.
    void PurgeListed()
    {
        if (numReadersInFlight.load() != 0)
            return;
        for (auto it = released.begin(); it != released.end();)
        {
            if ((*it)->GetRefCount() != 1)
            {
                ++it;
                continue;
            }
            (*it)->Release();
            it = released.erase(it);
        }
    }

    // Sequentially consistent, as is numReadersInFlight: a purge that finds no reader in flight
    // after a snapshot was replaced also sees the reference of every reader that read it.
    std::atomic<Item*> current{nullptr};
    mutable std::atomic<int> numReadersInFlight{0};
    System::CCriticalSection releaseLock;
    // Replaced snapshots, oldest first; the list holds one reference of each.
    std::list<Item*> released;
};

} // namespace Mirren::Audio::Plugin
