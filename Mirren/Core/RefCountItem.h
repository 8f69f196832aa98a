// Values shared by reference count: an item deletes itself, and with it the value it holds, on
// the Release that drops its count to 0. The multi-threaded form lets the audio, GUI and worker
// threads take and drop references to one value without a lock.
#pragma once

#include "Mirren/Core/Ownership.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace Mirren::Core
{

// A counted value of type T: a pointer (the item owns the object), a reference (the item owns
// the referenced object) or a value such as a constant char pointer. Releasing more often than
// referenced, or using the item after its last Release, is a fault of the caller.
template<typename T>
class IRefCountItem
{
public:
    virtual void AddRef() = 0;
    // Drops one reference; the last one deletes the item and the value it holds.
    virtual void Release() = 0;
    [[nodiscard]] virtual int32_t GetRefCount() const = 0;
    [[nodiscard]] virtual T Get() const = 0;

    // The same value as Get, for code that reads the item as what it holds.
    operator T() const { return Get(); }

    T operator->() const requires std::is_pointer_v<T> && std::is_class_v<std::remove_pointer_t<T>>
    {
        return Get();
    }

    std::remove_reference_t<T>* operator->() const requires std::is_reference_v<T>
    {
        return std::addressof(Get());
    }

    T operator*() const requires std::is_reference_v<T> { return Get(); }

    virtual ~IRefCountItem() {}
};

// How an item reaches its value through its holder. The holders of this header own a pointer and
// the value is that pointer or the object it points to; holders of other kinds specialise this.
template<typename T, typename Holder>
struct TRefCountHolderAccess
{
    static T Get(const Holder& holder)
    {
        if constexpr (std::is_reference_v<T>)
            return *holder.Get();
        else
            return holder.Get();
    }
};

// The holder an item uses unless it names one: an OwnedPtr of the pointed-to or referenced
// object. Values that are not objects (text) name their holder in their own header.
template<typename T>
struct TDefaultRefCountHolder
{
    using Object = std::remove_pointer_t<std::remove_reference_t<T>>;
    static_assert(std::is_class_v<Object>, "a counted value other than an object names its holder");
    using Type = OwnedPtr<Object>;
};

// The counted item for values shared between threads. Its count is the only thing it
// synchronises: the value itself is the business of its users. Create is the only way to make
// one, so that every item lives on the heap where its last Release can delete it.
template<typename T, typename Holder = typename TDefaultRefCountHolder<T>::Type>
class MTRefCountItem final : public virtual IRefCountItem<T>
{
public:
    // A new item with the count 1; that first reference belongs to the caller. The arguments
    // build the holder.
    template<typename... Args>
    [[nodiscard]] static IRefCountItem<T>* Create(Args&&... args)
    {
        return new MTRefCountItem(std::forward<Args>(args)...);
    }

    void AddRef() override { refCount.fetch_add(1, std::memory_order_relaxed); }

    // Exactly one Release sees the count 1 and deletes the item. Acquire-release ordering makes
    // every use of the value by the other holders happen before that deletion.
    void Release() override
    {
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    [[nodiscard]] int32_t GetRefCount() const override
    {
        return refCount.load(std::memory_order_relaxed);
    }

    [[nodiscard]] T Get() const override { return TRefCountHolderAccess<T, Holder>::Get(holder); }

private:
    template<typename... Args>
    explicit MTRefCountItem(Args&&... args) : holder(std::forward<Args>(args)...)
    {
    }

    ~MTRefCountItem() override = default;

    Holder holder;
    std::atomic<int32_t> refCount{1};
};

// The single-threaded twin of MTRefCountItem: plain counting, for items that one thread at a
// time takes and drops references to.
template<typename T, typename Holder = typename TDefaultRefCountHolder<T>::Type>
class RefCountItem final : public virtual IRefCountItem<T>
{
public:
    // A new item with the count 1; that first reference belongs to the caller. The arguments
    // build the holder.
    template<typename... Args>
    [[nodiscard]] static IRefCountItem<T>* Create(Args&&... args)
    {
        return new RefCountItem(std::forward<Args>(args)...);
    }

    void AddRef() override { ++refCount; }

    void Release() override
    {
        --refCount;
        if (refCount == 0)
            delete this;
    }

    [[nodiscard]] int32_t GetRefCount() const override { return refCount; }

    [[nodiscard]] T Get() const override { return TRefCountHolderAccess<T, Holder>::Get(holder); }

private:
    template<typename... Args>
    explicit RefCountItem(Args&&... args) : holder(std::forward<Args>(args)...)
    {
    }

    ~RefCountItem() override = default;

    Holder holder;
    int32_t refCount = 1;
};

// Holds one reference to an item: a copy takes another reference, a move hands the reference
// over, destruction or Reset releases it. A null pointer holds nothing. One thread uses one
// RefCountItemPtr at a time; several threads may each hold their own to the same MT item.
template<typename T>
class RefCountItemPtr
{
public:
    RefCountItemPtr() noexcept = default;

    // Shares item: takes a reference of its own.
    explicit RefCountItemPtr(IRefCountItem<T>* item) : item(item)
    {
        if (item != nullptr)
            item->AddRef();
    }

    // Takes over a reference the caller already holds, such as the first one from Create.
    [[nodiscard]] static RefCountItemPtr Adopt(IRefCountItem<T>* item) noexcept
    {
        RefCountItemPtr adopted;
        adopted.item = item;
        return adopted;
    }

    RefCountItemPtr(const RefCountItemPtr& other) : RefCountItemPtr(other.item) {}

    RefCountItemPtr(RefCountItemPtr&& other) noexcept : item(other.item) { other.item = nullptr; }

    // Takes the new reference before dropping the old one, so that assigning a pointer to the
    // same item never deletes it on the way.
    RefCountItemPtr& operator=(const RefCountItemPtr& other)
    {
        RefCountItemPtr copy(other);
        Swap(copy);
        return *this;
    }

    RefCountItemPtr& operator=(RefCountItemPtr&& other) noexcept
    {
        RefCountItemPtr moved(std::move(other));
        Swap(moved);
        return *this;
    }

    ~RefCountItemPtr() { Reset(); }

    // Releases the reference held, if any, and holds nothing.
    void Reset() noexcept
    {
        IRefCountItem<T>* released = item;
        item = nullptr;
        if (released != nullptr)
            released->Release();
    }

    // Hands the reference over to the caller, who must release it; holds nothing afterwards.
    [[nodiscard]] IRefCountItem<T>* Detach() noexcept
    {
        IRefCountItem<T>* detached = item;
        item = nullptr;
        return detached;
    }

    void Swap(RefCountItemPtr& other) noexcept { std::swap(item, other.item); }

    [[nodiscard]] IRefCountItem<T>* GetItem() const noexcept { return item; }
    IRefCountItem<T>* operator->() const noexcept { return item; }
    IRefCountItem<T>& operator*() const noexcept { return *item; }
    explicit operator bool() const noexcept { return item != nullptr; }

    friend bool operator==(const RefCountItemPtr& left, const RefCountItemPtr& right) noexcept
    {
        return left.item == right.item;
    }

private:
    IRefCountItem<T>* item = nullptr;
};

} // namespace Mirren::Core
