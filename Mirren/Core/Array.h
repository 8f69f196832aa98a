// The framework's plain array: one block of elements, from the heap or from an allocator of its
// own, under audio streams, MIDI buffers and preset lists.
#pragma once

#include "Mirren/Core/Allocator.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace Mirren::Core
{

// An array that owns its block and its allocator (none: the heap). size is the count that the
// owner works with. With sizeOnly set (the default) only the first size elements are live;
// without it all capacity elements are, so elements beyond size keep their values while the
// array shrinks and grows again within its capacity. Live elements are constructed, the others
// are raw memory; teardown destroys exactly the live ones before the block goes back.
// Copies are asked for explicitly, with the allocator they are to use: the copy constructor is
// deleted because an implicit copy would silently move an arena's array onto the heap. It
// moves. Not locked: one writer at a time.
template<class T>
class Array
{
public:
    Array() noexcept = default;

    // elementCount value-initialized elements: class elements are default-constructed, plain
    // records zero-filled. A count of 0 or less gives an empty array without block.
    explicit Array(int elementCount) : Array(elementCount, nullptr) {}

    // As above, with the block taken from blockAllocator (null: the heap). The array owns the
    // allocator from here on, also when the construction fails. An allocation failure throws
    // std::bad_alloc.
    Array(int elementCount, std::unique_ptr<IAllocator> blockAllocator)
        : allocator(std::move(blockAllocator))
    {
        if (elementCount <= 0)
            return;
        T* block = AllocateBlock(elementCount);
        try
        {
            std::uninitialized_value_construct_n(block, elementCount);
        }
        catch (...)
        {
            FreeBlock(block, elementCount);
            throw;
        }
        data = block;
        capacity = elementCount;
        size = elementCount;
    }

    // A copy of source: capacity and size both become source's size, sizeOnly is copied and the
    // first size elements are copy-constructed one by one. The block comes from a clone of
    // allocatorPrototype (null: the heap); an empty source gives no block, but the clone is kept
    // for later growth. A prototype that cannot clone itself, a refused block or a throwing
    // element copy throws, leaking nothing.
    Array(const Array& source,
          const IAllocator* allocatorPrototype) requires std::is_copy_constructible_v<T>
        : sizeOnly(source.sizeOnly),
          allocator(allocatorPrototype != nullptr ? allocatorPrototype->Clone() : nullptr)
    {
        if (allocatorPrototype != nullptr && !allocator)
            throw std::bad_alloc();
        const int count = source.size;
        if (count <= 0)
            return;
        T* block = AllocateBlock(count);
        try
        {
            std::uninitialized_copy_n(source.data, count, block);
        }
        catch (...)
        {
            FreeBlock(block, count);
            throw;
        }
        data = block;
        capacity = count;
        size = count;
    }

    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    // The other array is left empty, without block or allocator.
    Array(Array&& other) noexcept
        : capacity(std::exchange(other.capacity, 0)), size(std::exchange(other.size, 0)),
          sizeOnly(std::exchange(other.sizeOnly, true)), data(std::exchange(other.data, nullptr)),
          allocator(std::move(other.allocator))
    {
    }

    Array& operator=(Array&& other) noexcept
    {
        if (this == &other)
            return *this;
        Release();
        capacity = std::exchange(other.capacity, 0);
        size = std::exchange(other.size, 0);
        sizeOnly = std::exchange(other.sizeOnly, true);
        data = std::exchange(other.data, nullptr);
        allocator = std::move(other.allocator);
        return *this;
    }

    // Destroys the live elements, gives the block back, then deletes the allocator.
    ~Array() { Release(); }

    // Makes size newCount (a negative count is read as 0). Beyond the capacity the block is
    // replaced by one of exactly newCount elements into which the live elements move (they are
    // copied when their move may throw); every element that was not live before is
    // value-initialized (null for pointers, default-constructed for classes). Shrinking with
    // sizeOnly set destroys the elements beyond newCount. An allocation or construction failure
    // throws and leaves the array as it was.
    void SetCount(
        int newCount) requires std::is_default_constructible_v<T> && std::is_move_constructible_v<T>
    {
        newCount = std::max(newCount, 0);
        if (newCount == size)
            return;
        if (newCount > capacity)
        {
            GrowBlock(newCount);
            size = newCount;
            return;
        }
        if (sizeOnly && newCount > size)
            std::uninitialized_value_construct_n(data + size, newCount - size);
        else if (sizeOnly)
            std::destroy_n(data + newCount, size - newCount);
        size = newCount;
    }

    // Raises the capacity to at least newCapacity elements, keeping size and the live elements;
    // with sizeOnly set the room beyond size stays raw memory, so that a large block costs no
    // resident pages until SetCount constructs elements into it. Without sizeOnly the added
    // elements are live, value-initialized. An allocation or construction failure throws and
    // leaves the array as it was.
    void Reserve(int newCapacity) requires std::is_move_constructible_v<T>
    {
        if (newCapacity <= capacity)
            return;
        if (!sizeOnly)
        {
            GrowBlock(newCapacity);
            return;
        }
        T* block = AllocateBlock(newCapacity);
        try
        {
            MoveIntoBlock(block, newCapacity, size);
        }
        catch (...)
        {
            FreeBlock(block, newCapacity);
            throw;
        }
    }
    // Clearing sizeOnly makes the elements between size and capacity live, value-initialized;
    // setting it destroys them.
    void SetSizeOnly(bool newSizeOnly)
    {
        if (newSizeOnly == sizeOnly)
            return;
        if (newSizeOnly)
            std::destroy_n(data + size, capacity - size);
        else
            std::uninitialized_value_construct_n(data + size, capacity - size);
        sizeOnly = newSizeOnly;
    }

    [[nodiscard]] int GetCapacity() const noexcept { return capacity; }
    [[nodiscard]] int GetSize() const noexcept { return size; }
    [[nodiscard]] bool IsSizeOnly() const noexcept { return sizeOnly; }
    // The elements that exist: size with sizeOnly set, capacity without.
    [[nodiscard]] int GetLiveCount() const noexcept { return sizeOnly ? size : capacity; }
    // Null while the array has no block.
    [[nodiscard]] T* GetData() noexcept { return data; }
    [[nodiscard]] const T* GetData() const noexcept { return data; }
    // Null when the block comes from the heap.
    [[nodiscard]] const IAllocator* GetAllocator() const noexcept { return allocator.get(); }

    [[nodiscard]] T& operator[](int index) noexcept
    {
        assert(index >= 0 && index < GetLiveCount());
        return data[index];
    }
    [[nodiscard]] const T& operator[](int index) const noexcept
    {
        assert(index >= 0 && index < GetLiveCount());
        return data[index];
    }

private:
    [[nodiscard]] static size_t GetByteCount(int elementCount) noexcept
    {
        return static_cast<size_t>(elementCount) * sizeof(T);
    }

    // Raw memory for elementCount >= 1 elements.
    [[nodiscard]] T* AllocateBlock(int elementCount)
    {
        if (!allocator)
            return std::allocator<T>().allocate(static_cast<size_t>(elementCount));
        void* memory = allocator->Allocate(GetByteCount(elementCount));
        if (memory == nullptr)
            throw std::bad_alloc();
        assert(reinterpret_cast<uintptr_t>(memory) % alignof(T) == 0);
        return static_cast<T*>(memory);
    }

    void FreeBlock(T* block, int elementCount) noexcept
    {
        if (block == nullptr)
            return;
        if (allocator)
            allocator->Free(block, GetByteCount(elementCount));
        else
            std::allocator<T>().deallocate(block, static_cast<size_t>(elementCount));
    }

    // Replaces the block by one of newCapacity (> capacity) elements, all live: the live
    // elements are transferred to its front, the others value-initialized.
    void GrowBlock(int newCapacity)
    {
        const int liveCount = GetLiveCount();
        T* block = AllocateBlock(newCapacity);
        try
        {
            std::uninitialized_value_construct_n(block + liveCount, newCapacity - liveCount);
        }
        catch (...)
        {
            FreeBlock(block, newCapacity);
            throw;
        }
        try
        {
            MoveIntoBlock(block, newCapacity, liveCount);
        }
        catch (...)
        {
            std::destroy_n(block + liveCount, newCapacity - liveCount);
            FreeBlock(block, newCapacity);
            throw;
        }
    }

    // Transfers the first liveCount elements into block, of newCapacity elements, which then
    // replaces the array's block. A failed transfer throws and leaves both blocks as they were:
    // block stays the caller's.
    void MoveIntoBlock(T* block, int newCapacity, int liveCount)
    {
        TransferElements(block, liveCount);
        std::destroy_n(data, liveCount);
        FreeBlock(data, capacity);
        data = block;
        capacity = newCapacity;
    }

    // Moves the first count elements into raw memory at block; copies them instead when a move
    // could throw halfway and leave both blocks damaged.
    void TransferElements(T* block, int count)
    {
        if constexpr (std::is_nothrow_move_constructible_v<T> || !std::is_copy_constructible_v<T>)
            std::uninitialized_move_n(data, count, block);
        else
            std::uninitialized_copy_n(data, count, block);
    }

    void Release() noexcept
    {
        if (data != nullptr)
            std::destroy_n(data, GetLiveCount());
        FreeBlock(data, capacity);
        data = nullptr;
        capacity = 0;
        size = 0;
        sizeOnly = true;
        allocator.reset();
    }

    int capacity = 0;
    int size = 0;
    bool sizeOnly = true;
    T* data = nullptr;
    std::unique_ptr<IAllocator> allocator;
};

} // namespace Mirren::Core
