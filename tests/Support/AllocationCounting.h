// The counters of the program's heap allocations and frees, and of one thread's, without the
// replaced allocation operators that feed them: any number of source files may include it, while
// exactly one source file of the test executable includes AllocationCounter.h, which replaces the
// operators. Without that file every count stays 0.
#pragma once

#include "tests/Support/AllocationLimit.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace Mirren::Testing::AllocationCounterDetail
{
inline std::atomic<int> allocationsCount{0};
inline std::atomic<int> freesCount{0};
inline std::atomic<bool> isCounting{false};
inline thread_local bool isThreadCounted = false;
inline std::atomic<int> threadAllocationsCount{0};
inline std::atomic<int> threadFreesCount{0};

inline void* Allocate(std::size_t size)
{
    if (isCounting.load(std::memory_order_relaxed))
        allocationsCount.fetch_add(1, std::memory_order_relaxed);
    if (isThreadCounted)
        threadAllocationsCount.fetch_add(1, std::memory_order_relaxed);
    if (size > AllocationLimitDetail::maxBytes.load(std::memory_order_relaxed))
        throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

inline void* AllocateNoThrow(std::size_t size) noexcept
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

inline void Free(void* memory) noexcept
{
    if (memory != nullptr && isCounting.load(std::memory_order_relaxed))
        freesCount.fetch_add(1, std::memory_order_relaxed);
    if (memory != nullptr && isThreadCounted)
        threadFreesCount.fetch_add(1, std::memory_order_relaxed);
    std::free(memory);
}
} // namespace Mirren::Testing::AllocationCounterDetail

namespace Mirren::Testing
{

// Counts the allocations and frees of every thread between construction and Stop (or
// destruction). One at a time.
class CAllocationCounter
{
public:
    CAllocationCounter()
    {
        AllocationCounterDetail::allocationsCount.store(0);
        AllocationCounterDetail::freesCount.store(0);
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
    // The frees counted so far, of blocks allocated at any time (until Stop).
    [[nodiscard]] int GetFreesCount() const { return AllocationCounterDetail::freesCount.load(); }
};

// Counts the allocations and frees of the threads that are between Start and Stop, while other
// threads (an audio thread's worker) allocate and free as they need. One at a time.
class CThreadAllocationCounter
{
public:
    CThreadAllocationCounter()
    {
        AllocationCounterDetail::threadAllocationsCount.store(0);
        AllocationCounterDetail::threadFreesCount.store(0);
    }
    CThreadAllocationCounter(const CThreadAllocationCounter&) = delete;
    CThreadAllocationCounter& operator=(const CThreadAllocationCounter&) = delete;
    ~CThreadAllocationCounter() { Stop(); }

    // The calling thread's allocations and frees count from here until it calls Stop.
    void Start() noexcept { AllocationCounterDetail::isThreadCounted = true; }
    void Stop() noexcept { AllocationCounterDetail::isThreadCounted = false; }

    [[nodiscard]] int GetAllocationsCount() const
    {
        return AllocationCounterDetail::threadAllocationsCount.load();
    }
    [[nodiscard]] int GetFreesCount() const
    {
        return AllocationCounterDetail::threadFreesCount.load();
    }
};

} // namespace Mirren::Testing
