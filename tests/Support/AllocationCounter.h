// A count of the program's heap allocations, for the tests that prove an audio-thread path
// allocates nothing, and of one thread's allocations and frees, for a path that must also leave
// freeing to another thread. The header replaces the global allocation operators, so exactly one
// source file of a test executable includes it; others may include AllocationCounting.h for the
// counters alone.
#pragma once

#include "tests/Support/AllocationCounting.h"

#include <cstdlib>
#include <new>

void* operator new(std::size_t size)
{
    return Mirren::Testing::AllocationCounterDetail::Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Mirren::Testing::AllocationCounterDetail::Allocate(size);
}
// The nothrow forms too: left to the runtime, their blocks would come back through the replaced
// delete, which a sanitizer reports as a mismatched pair.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Mirren::Testing::AllocationCounterDetail::AllocateNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Mirren::Testing::AllocationCounterDetail::AllocateNoThrow(size);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    Mirren::Testing::AllocationCounterDetail::Free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    Mirren::Testing::AllocationCounterDetail::Free(memory);
}
void operator delete(void* memory) noexcept
{
    Mirren::Testing::AllocationCounterDetail::Free(memory);
}
void operator delete[](void* memory) noexcept
{
    Mirren::Testing::AllocationCounterDetail::Free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    Mirren::Testing::AllocationCounterDetail::Free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    Mirren::Testing::AllocationCounterDetail::Free(memory);
}
