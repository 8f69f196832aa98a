// A process-wide object shared by every holder of the same instantiation: made on the first
// access of any holder, deleted when the last holder that accessed it lets go.
#pragma once

#include "Mirren/Core/ScopedLock.h"

#include <memory>

namespace Mirren::Core
{

// T is the shared object's type, made by its default constructor; Owner only tells apart
// objects of one type that different users keep to themselves; TLock is the ILock type that
// guards the count, default constructible. A holder takes at most one reference, on its first
// Get; Release and the destructor give it back. Making and deleting the object happen inside
// the lock, so that a release that deletes and an access that makes the next never overlap; T's
// constructor and destructor must therefore not take a reference of the same instantiation.
// A holder is used by one thread at a time; different holders on any threads.
template <class T, class Owner, class TLock>
class TSingletonInstance
{
public:
    TSingletonInstance() = default;
    TSingletonInstance(const TSingletonInstance&) = delete;
    TSingletonInstance& operator=(const TSingletonInstance&) = delete;
    ~TSingletonInstance() { Release(); }

    // Not RT on the first call (takes the lock, may make the object); later calls return the
    // cached pointer. Never null.
    T* Get()
    {
        if (instance != nullptr)
            return instance;
        SShared& shared = GetShared();
        const CScopedLock guard(&shared.lock);
        if (shared.useCount == 0)
            shared.object = std::make_unique<T>();
        ++shared.useCount;
        instance = shared.object.get();
        return instance;
    }
    T* operator->() { return Get(); }

    // RT: the object while this holder has a reference, else null; takes nothing.
    [[nodiscard]] T* Peek() const noexcept { return instance; }

    // Not RT: gives the reference back, deleting the object when it was the last. Nothing when
    // this holder has none.
    void Release()
    {
        if (instance == nullptr)
            return;
        instance = nullptr;
        SShared& shared = GetShared();
        const CScopedLock guard(&shared.lock);
        if (--shared.useCount == 0)
            shared.object.reset();
    }

    // How many holders have a reference (0: there is no object). For diagnosis and tests.
    [[nodiscard]] static int GetUseCount()
    {
        SShared& shared = GetShared();
        const CScopedLock guard(&shared.lock);
        return shared.useCount;
    }

private:
    struct SShared
    {
        TLock lock;
        int useCount = 0;
        std::unique_ptr<T> object;
    };

    // Built on first use; destroyed at exit or unload, after the last holder released it.
    static SShared& GetShared()
    {
        static SShared shared;
        return shared;
    }

    T* instance = nullptr;
};

} // namespace Mirren::Core
