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
// side reads with HasChanged and TakeSnapshot. The lock given with SetLock (not owned, shared by
// a group of values; it must outlive the factory) guards the current snapshot, the changed flag
// and the copies; without one the factory guards them with a lock of its own. The release list
// has its own lock, never held together with the first. Events fire outside both locks.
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

    // RT: a counted reference to the current snapshot (empty before the first publication) and
    // the changed flag cleared, both inside the lock, so that no publication can free the
    // snapshot before the reference is taken. Dropping the reference never frees the snapshot
    // while the factory exists; after the factory is gone the last reference frees it.
    [[nodiscard]] Snapshot TakeSnapshot() noexcept
    {
        const Core::CScopedLock guard(&this->GetGuardLock());
        Snapshot snapshot(current);
        this->SetChanged(false);
        return snapshot;
    }

    // Not RT. A new copy of the current value that the caller owns (a text from new char[], an
    // object to delete); null before the first publication.
    [[nodiscard]] Copy CreateValue() const override
    {
        const Core::CScopedLock guard(&this->GetGuardLock());
        if (current == nullptr)
            return nullptr;
        return Detail::TMTCaptureFactoryValue<T>::CreateCopy(current->Get());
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
    // held by a reader stays for a later purge.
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
            return Detail::CopyText(current == nullptr ? nullptr : current->Get());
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
        if (current != nullptr)
            current->Release();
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

    [[nodiscard]] Snapshot TakeReference()
    {
        const Core::CScopedLock guard(&this->GetGuardLock());
        return Snapshot(current);
    }

    // item has the count 1, which becomes the factory's reference; returns the replaced
    // snapshot (null for the first), whose reference passes to the caller.
    [[nodiscard]] Item* MakeCurrent(Item* item)
    {
        const Core::CScopedLock guard(&this->GetGuardLock());
        Item* const replaced = current;
        current = item;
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

    // Runs inside the release lock. A count of 1 is the list's own reference: no reader holds
    // the snapshot, and none can take one any more since it is no longer current.
    void PurgeListed()
    {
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

    Item* current = nullptr;
    System::CCriticalSection releaseLock;
    // Replaced snapshots, oldest first; the list holds one reference of each.
    std::list<Item*> released;
};

} // namespace Mirren::Audio::Plugin
