// A count of the program's heap allocations, for the tests that prove an audio-thread path
// allocates nothing. The header replaces the global allocation operators, so exactly one
// source file of a test executable includes it.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace Mirren::Testing::AllocationCounterDetail
{
inline std::atomic<int> allocationsCount{0};
inline std::atomic<bool> isCounting{false};

inline void* Allocate(std::size_t size)
{
    if (isCounting.load(std::memory_order_relaxed))
        allocationsCount.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
} // namespace Mirren::Testing::AllocationCounterDetail

void* operator new(std::size_t size)
{
    return Mirren::Testing::AllocationCounterDetail::Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Mirren::Testing::AllocationCounterDetail::Allocate(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace Mirren::Testing
{

// Counts the allocations of every thread between construction and Stop (or destruction).
// One at a time.
class CAllocationCounter
{
public:
    CAllocationCounter()
    {
        AllocationCounterDetail::allocationsCount.store(0);
        AllocationCounterDetail::isCounting.store(true);
    }
    CAllocationCounter(const CAllocationCounter&) = delete;
    CAllocationCounter& operator=(const CAllocationCounter&) = delete;
    ~CAllocationCounter() { Stop(); }

    // The count so far; counting ends.
    int Stop()
    {
        AllocationCounterDetail::isCounting.store(false);
        return AllocationCounterDetail::allocationsCount.load();
    }
};

} // namespace Mirren::Testing
