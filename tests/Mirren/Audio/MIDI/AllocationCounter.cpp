/*
 * Replaces the global new and delete operators of the whole executable, so that the forms of new
 * end in malloc or aligned_alloc and the forms of delete in free. While a shared flag is set, each
 * call of new also adds one to a shared count. The counter object holds no state itself: its
 * constructor zeroes the count and sets the flag, its destructor clears the flag. Code that calls
 * malloc directly is not counted.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

// Both are initialised at compile time, so a static constructor that allocates before main already
// finds them valid.
std::atomic<bool> isArmed{false};
std::atomic<size_t> allocationCount{0};

void* Allocate(size_t size)
{
    // Counted before the attempt, so a request that fails counts too.
    if (isArmed.load(std::memory_order_relaxed))
        allocationCount.fetch_add(1, std::memory_order_relaxed);
    // operator new must return a non-null pointer even for zero bytes, while malloc(0) may return
    // null and would pass for a failure here.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void* AllocateAligned(size_t size, std::align_val_t alignment)
{
    if (isArmed.load(std::memory_order_relaxed))
        allocationCount.fetch_add(1, std::memory_order_relaxed);
    const size_t align = static_cast<size_t>(alignment);
    // aligned_alloc wants a multiple of the alignment: 20 bytes at 16 become (20 + 15) / 16 * 16 =
    // 32. Zero bytes round to zero and take one whole alignment unit instead.
    const size_t rounded = (size + align - 1) / align * align;
    void* memory = std::aligned_alloc(align, rounded == 0 ? align : rounded);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

} // namespace

void* operator new(size_t size)
{
    return Allocate(size);
}
void* operator new[](size_t size)
{
    return Allocate(size);
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}
// The nothrow forms too: otherwise a sanitizer's own nothrow form would pair with our delete.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    // Goes through the single-object form, so one array request adds one to the count.
    return operator new(size, tag);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return AllocateAligned(size, alignment);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new(size, alignment, tag);
}
// Plain free serves every delete, the aligned ones too, because aligned_alloc memory is released
// with free.
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

namespace MIDITestSupport
{

CAllocationCounter::CAllocationCounter() noexcept
{
    // Zeroed before arming: the other order could wipe out an allocation another thread makes in
    // between.
    allocationCount.store(0);
    isArmed.store(true);
}

CAllocationCounter::~CAllocationCounter()
{
    // The count keeps its value until the next counter is constructed.
    isArmed.store(false);
}

size_t CAllocationCounter::GetCount() const noexcept
{
    return allocationCount.load();
}

} // namespace MIDITestSupport
