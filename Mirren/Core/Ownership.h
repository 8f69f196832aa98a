// Holders that say whether they delete what they hold: TOwnership may borrow or own an object,
// OwnedPtr always owns it. Neither is synchronised; one thread uses a holder at a time.
#pragma once

#include "Mirren/Core/Destroy.h"

#include <type_traits>

namespace Mirren::Core
{

// Deleting through a base pointer is only sound when the destructor is virtual; a final class
// is always deleted as what it is.
template<typename T>
inline constexpr bool kIsDeletableThroughPointer =
    std::has_virtual_destructor_v<T> || std::is_final_v<T>;

// Holds one object, either borrowed (owned false: somebody else deletes it and keeps it alive
// while the holder uses it) or owned (deleted when the holder is destroyed or reset to another
// object). An empty holder holds null. Copying would make two owners, so a holder only moves;
// the moved-from holder is left empty.
template<typename T>
class TOwnership : public virtual IVoid, public virtual IDestroy
{
public:
    explicit TOwnership(T* object = nullptr, bool owned = true) noexcept
        : object(object), owned(owned)
    {
    }

    TOwnership(const TOwnership&) = delete;
    TOwnership& operator=(const TOwnership&) = delete;

    TOwnership(TOwnership&& other) noexcept : object(other.object), owned(other.owned)
    {
        other.object = nullptr;
        other.owned = true;
    }

    TOwnership& operator=(TOwnership&& other) noexcept
    {
        if (this == &other)
            return *this;
        Reset(other.object, other.owned);
        other.object = nullptr;
        other.owned = true;
        return *this;
    }

    ~TOwnership() override
    {
        static_assert(kIsDeletableThroughPointer<T>, "an owned object needs a virtual destructor");
        if (owned && object != nullptr)
            delete object;
    }

    // Holds newObject from now on. The current object is deleted only when it is owned, not null
    // and not newObject itself: resetting to the object already held only changes the flag.
    void Reset(T* newObject, bool newOwned)
    {
        if (owned && object != nullptr && object != newObject)
            delete object;
        object = newObject;
        owned = newOwned;
    }

    [[nodiscard]] const void* GetConst() const override { return object; }

    // The untyped writable view; a holder of a constant object hands it out as it is, and the
    // reader that asks for write access answers for what it does with it.
    [[nodiscard]] void* Get() override { return const_cast<std::remove_cv_t<T>*>(object); }

    [[nodiscard]] T* GetObject() const noexcept { return object; }
    [[nodiscard]] bool IsOwned() const noexcept { return owned; }
    T* operator->() const noexcept { return object; }

private:
    T* object;
    bool owned;
};

// The same holder for values that their users duplicate by cloning (constant functions and
// property values); holding and deleting work exactly as in TOwnership.
template<typename T>
class TOwnershipWithClone : public TOwnership<T>
{
public:
    using TOwnership<T>::TOwnership;
};

// A plain holder (no virtual table) that always owns its object and deletes it through its
// virtual destructor when the holder is destroyed. It moves; it never copies.
template<typename T>
class OwnedPtr
{
public:
    OwnedPtr() noexcept = default;
    explicit OwnedPtr(T* object) noexcept : object(object) {}

    OwnedPtr(const OwnedPtr&) = delete;
    OwnedPtr& operator=(const OwnedPtr&) = delete;

    OwnedPtr(OwnedPtr&& other) noexcept : object(other.object) { other.object = nullptr; }

    OwnedPtr& operator=(OwnedPtr&& other) noexcept
    {
        if (this == &other)
            return *this;
        delete object;
        object = other.object;
        other.object = nullptr;
        return *this;
    }

    ~OwnedPtr()
    {
        static_assert(kIsDeletableThroughPointer<T>, "an owned object needs a virtual destructor");
        delete object;
    }

    [[nodiscard]] T* Get() const noexcept { return object; }
    T* operator->() const noexcept { return object; }
    T& operator*() const noexcept { return *object; }
    explicit operator bool() const noexcept { return object != nullptr; }

private:
    T* object = nullptr;
};

} // namespace Mirren::Core
