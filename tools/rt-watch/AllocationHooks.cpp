// The watch's allocation functions: the C library's malloc family and every form of the global
// operators new and delete. Each records the call inside a span and forwards to the next
// definition; the next operator's own malloc call is not recorded a second time.
#include "tools/rt-watch/AllocationHooks.h"

#include "tools/rt-watch/Hooks.h"
#include "tools/rt-watch/ObjectRange.h"

#include <dlfcn.h>

#include <malloc.h>
#include <stdlib.h>

#include <cstring>
#include <new>

namespace Corvex::RTWatch
{
namespace
{
// malloc's alignment on x86-64.
constexpr size_t kMallocAlignment = 16;

// Deleting null does nothing, inside a span or not.
template<typename TFunction, typename... TArguments>
void ForwardDelete(const char* call, std::atomic<TFunction>& slot, const char* name, void* memory,
                   TArguments... arguments)
{
    // Null is forwarded like other pointers but not recorded, so free(nullptr) on a watched thread
    // is no violation.
    if (memory != nullptr)
        RecordIfWatched(EKind::Deallocation, call);
    // The guard comes after the record: it covers what the next definition calls inside, such as
    // the free within an operator delete, so one deletion is recorded once.
    CGuard guard;
    Next(slot, name)(memory, arguments...);
}

using CMalloc = void* (*)(size_t);
using CCalloc = void* (*)(size_t, size_t);
using CRealloc = void* (*)(void*, size_t);
using CReallocArray = void* (*)(void*, size_t, size_t);
using CFree = void (*)(void*);
using CAlignedAlloc = void* (*)(size_t, size_t);
using CPosixMemalign = int (*)(void**, size_t, size_t);

// One slot for each C function, null until Next has found the definition behind the watch. The
// null start is constant initialisation, so the slots are usable by allocations made before any
// constructor of the library runs. valloc and pvalloc share malloc's signature and memalign shares
// aligned_alloc's, but each keeps its own slot because each name has its own next definition.
std::atomic<CMalloc> nextMalloc{nullptr};
std::atomic<CMalloc> nextValloc{nullptr};
std::atomic<CMalloc> nextPvalloc{nullptr};
std::atomic<CCalloc> nextCalloc{nullptr};
std::atomic<CRealloc> nextRealloc{nullptr};
std::atomic<CReallocArray> nextReallocArray{nullptr};
std::atomic<CFree> nextFree{nullptr};
std::atomic<CAlignedAlloc> nextAlignedAlloc{nullptr};
std::atomic<CAlignedAlloc> nextMemalign{nullptr};
std::atomic<CPosixMemalign> nextPosixMemalign{nullptr};

using CLeakSwitch = void (*)();

// Written once at load, before the process has threads.
struct CLeakChecker
{
    // Null means no leak checker was found. ForwardAllocation tests this field alone, so a
    // non-null value must imply that enable and loader are set as well.
    CLeakSwitch disable = nullptr;
    CLeakSwitch enable = nullptr;
    // The addresses of the dynamic loader, compared with an allocation's return address.
    CAddressRange loader;
};

CLeakChecker leakChecker;

// RT: the allocation call of caller, ignored by the leak checker when the loader made it.
template<typename TCall>
auto ForwardAllocation(const void* caller, TCall call)
{
    // free is found before anything is allocated: a failed lookup's error text is freed by the
    // next lookup, which must not have to look free up in its turn.
    Next(nextFree, "free");
    // Without a leak checker the range is not looked at, and an ordinary caller's allocation stays
    // visible to the checker, so real leaks are still reported.
    if (leakChecker.disable == nullptr || !leakChecker.loader.Contains(caller))
        return call();
    // The two switches must stay paired on the same thread, or later allocations would be ignored
    // too. Nothing restores the state if call throws; the callers here wrap malloc, calloc and
    // realloc, which report failure by returning null.
    leakChecker.disable();
    auto result = call();
    leakChecker.enable();
    return result;
}

// A block of the arena handed to realloc moves to the heap.
void* MoveFromArena(void* memory, size_t size) noexcept
{
    // The arena block itself is not released: free leaves arena blocks alone as well. When malloc
    // fails, null is returned and the old block stays valid, as realloc promises.
    void* moved = Next(nextMalloc, "malloc")(size);
    if (moved != nullptr)
    {
        // The old block's own size is not used here, so the copy is bounded by the new size and by
        // what ArenaBytesFrom gives. With a new size of 100 and 40 bytes available, 40 are copied;
        // with 1000 available, 100 are copied, and whatever lies past the old block's contents has
        // no meaning to the caller.
        const size_t available = ArenaBytesFrom(memory);
        std::memcpy(moved, memory, size < available ? size : available);
    }
    return moved;
}
} // namespace

void PrepareLeakChecking() noexcept
{
    // Allocations made by the lookups below are the watch's own work, so they run guarded.
    CGuard guard;
    auto disable = reinterpret_cast<CLeakSwitch>(dlsym(RTLD_DEFAULT, "__lsan_disable"));
    auto enable = reinterpret_cast<CLeakSwitch>(dlsym(RTLD_DEFAULT, "__lsan_enable"));
    // The loader's debugging rendezvous lies in the loader itself, which it finds it by.
    void* loaderData = dlsym(RTLD_DEFAULT, "_r_debug");
    // All three symbols are needed. If one is missing, leakChecker stays as it was and
    // ForwardAllocation takes its plain path.
    if (disable == nullptr || enable == nullptr || loaderData == nullptr)
        return;
    // disable is set last because it is the field ForwardAllocation tests: an allocation made
    // while the range is being found still sees null and goes straight on.
    leakChecker.loader = FindObjectRange(loaderData);
    leakChecker.enable = enable;
    leakChecker.disable = disable;
}
} // namespace Corvex::RTWatch

using namespace Corvex::RTWatch;

// While a symbol is being looked up, the lookup may itself allocate. Asking Next for malloc at
// that point would enter the lookup again, so such requests are served from the arena.
RTWATCH_EXPORT void* malloc(size_t size) noexcept
{
    if (IsFindingSymbols())
        return AllocateFromArena(size, kMallocAlignment);
    // The return address has to be taken here, in malloc's own frame, where it names the code that
    // called malloc. Taken inside ForwardAllocation or the lambda it could name the watch instead,
    // and the loader would not be recognised.
    return ForwardAllocation(
        __builtin_return_address(0),
        [&] { return Forward(EKind::Allocation, "malloc", nextMalloc, "malloc", size); });
}

// The arena branch multiplies the sizes itself, so it checks for overflow first. With count 2^33
// and size 2^32, SIZE_MAX / size is 2^32 - 1, which is less than count, so the result is null
// rather than a block that is too small. A size of 0 skips the division.
RTWATCH_EXPORT void* calloc(size_t count, size_t size) noexcept
{
    // The arena is static, so its blocks start zeroed.
    if (IsFindingSymbols())
        return size != 0 && count > SIZE_MAX / size
                   ? nullptr
                   : AllocateFromArena(count * size, kMallocAlignment);
    // Count and size go on unmultiplied, which leaves the overflow check to the next calloc.
    return ForwardAllocation(
        __builtin_return_address(0),
        [&] { return Forward(EKind::Allocation, "calloc", nextCalloc, "calloc", count, size); });
}

// An arena block is unknown to the next realloc, so it must be caught before forwarding.
RTWATCH_EXPORT void* realloc(void* memory, size_t size) noexcept
{
    if (IsFromArena(memory))
        return MoveFromArena(memory, size);
    return ForwardAllocation(
        __builtin_return_address(0), [&]
        { return Forward(EKind::Allocation, "realloc", nextRealloc, "realloc", memory, size); });
}

// The product is needed only for the move out of the arena, and is checked for overflow as in
// calloc. For a heap block both factors go on as they came.
RTWATCH_EXPORT void* reallocarray(void* memory, size_t count, size_t size) noexcept
{
    if (IsFromArena(memory))
        return size != 0 && count > SIZE_MAX / size ? nullptr : MoveFromArena(memory, count * size);
    return Forward(EKind::Allocation, "reallocarray", nextReallocArray, "reallocarray", memory,
                   count, size);
}

RTWATCH_EXPORT void free(void* memory) noexcept
{
    // A block freed by the lookup of free itself (an earlier lookup's error text, as a
    // sanitizer's lookups leave) is left allocated: there is no free to hand it to yet.
    if (IsFromArena(memory) ||
        (IsFindingSymbols() && nextFree.load(std::memory_order_acquire) == nullptr))
        return;
    // Null reaches this point too; ForwardDelete leaves it unrecorded.
    ForwardDelete("free", nextFree, "free", memory);
}

RTWATCH_EXPORT void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    return Forward(EKind::Allocation, "aligned_alloc", nextAlignedAlloc, "aligned_alloc", alignment,
                   size);
}

// The block comes back through memory and the result is an error number, so both are passed on
// untouched and a failure is not turned into a null pointer.
RTWATCH_EXPORT int posix_memalign(void** memory, size_t alignment, size_t size) noexcept
{
    return Forward(EKind::Allocation, "posix_memalign", nextPosixMemalign, "posix_memalign", memory,
                   alignment, size);
}

RTWATCH_EXPORT void* memalign(size_t alignment, size_t size) noexcept
{
    return Forward(EKind::Allocation, "memalign", nextMemalign, "memalign", alignment, size);
}

RTWATCH_EXPORT void* valloc(size_t size) noexcept
{
    return Forward(EKind::Allocation, "valloc", nextValloc, "valloc", size);
}

RTWATCH_EXPORT void* pvalloc(size_t size) noexcept
{
    return Forward(EKind::Allocation, "pvalloc", nextPvalloc, "pvalloc", size);
}

// The operators, under their mangled names for the lookup. The throwing forms let the next
// definition's std::bad_alloc pass through.
namespace
{
using CNew = void* (*)(size_t);
using CNewAligned = void* (*)(size_t, std::align_val_t);
using CNewNoThrow = void* (*)(size_t, const std::nothrow_t&);
using CNewAlignedNoThrow = void* (*)(size_t, std::align_val_t, const std::nothrow_t&);
using CDelete = void (*)(void*);
using CDeleteSized = void (*)(void*, size_t);
using CDeleteAligned = void (*)(void*, std::align_val_t);
using CDeleteSizedAligned = void (*)(void*, size_t, std::align_val_t);
using CDeleteNoThrow = void (*)(void*, const std::nothrow_t&);
using CDeleteAlignedNoThrow = void (*)(void*, std::align_val_t, const std::nothrow_t&);

// Each form of the operators has its own slot, since a program or library may replace some forms
// and not others.
std::atomic<CNew> nextNew{nullptr};
std::atomic<CNew> nextNewArray{nullptr};
std::atomic<CNewAligned> nextNewAligned{nullptr};
std::atomic<CNewAligned> nextNewArrayAligned{nullptr};
std::atomic<CNewNoThrow> nextNewNoThrow{nullptr};
std::atomic<CNewNoThrow> nextNewArrayNoThrow{nullptr};
std::atomic<CNewAlignedNoThrow> nextNewAlignedNoThrow{nullptr};
std::atomic<CNewAlignedNoThrow> nextNewArrayAlignedNoThrow{nullptr};
std::atomic<CDelete> nextDelete{nullptr};
std::atomic<CDelete> nextDeleteArray{nullptr};
std::atomic<CDeleteSized> nextDeleteSized{nullptr};
std::atomic<CDeleteSized> nextDeleteArraySized{nullptr};
std::atomic<CDeleteAligned> nextDeleteAligned{nullptr};
std::atomic<CDeleteAligned> nextDeleteArrayAligned{nullptr};
std::atomic<CDeleteSizedAligned> nextDeleteSizedAligned{nullptr};
std::atomic<CDeleteSizedAligned> nextDeleteArraySizedAligned{nullptr};
std::atomic<CDeleteNoThrow> nextDeleteNoThrow{nullptr};
std::atomic<CDeleteNoThrow> nextDeleteArrayNoThrow{nullptr};
std::atomic<CDeleteAlignedNoThrow> nextDeleteAlignedNoThrow{nullptr};
std::atomic<CDeleteAlignedNoThrow> nextDeleteArrayAlignedNoThrow{nullptr};

// Shortens the calls below; the operators count as the same kind of violation as malloc.
constexpr EKind kNew = EKind::Allocation;
} // namespace

RTWATCH_EXPORT_CXX void* operator new(size_t size)
{
    // The mangled name must match the signature exactly, or the lookup finds another form or none.
    // The m stands for unsigned long, which is size_t on x86-64 Linux.
    return Forward(kNew, "operator new", nextNew, "_Znwm", size);
}
RTWATCH_EXPORT_CXX void* operator new[](size_t size)
{
    return Forward(kNew, "operator new[]", nextNewArray, "_Znam", size);
}
RTWATCH_EXPORT_CXX void* operator new(size_t size, std::align_val_t alignment)
{
    return Forward(kNew, "operator new", nextNewAligned, "_ZnwmSt11align_val_t", size, alignment);
}
RTWATCH_EXPORT_CXX void* operator new[](size_t size, std::align_val_t alignment)
{
    return Forward(kNew, "operator new[]", nextNewArrayAligned, "_ZnamSt11align_val_t", size,
                   alignment);
}
RTWATCH_EXPORT_CXX void* operator new(size_t size, const std::nothrow_t& tag) noexcept
{
    // The template arguments are spelled out so that the tag travels as a reference; deduced from
    // the call, it would be taken by value.
    return Forward<CNewNoThrow, size_t, const std::nothrow_t&>(kNew, "operator new", nextNewNoThrow,
                                                               "_ZnwmRKSt9nothrow_t", size, tag);
}
RTWATCH_EXPORT_CXX void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return Forward<CNewNoThrow, size_t, const std::nothrow_t&>(
        kNew, "operator new[]", nextNewArrayNoThrow, "_ZnamRKSt9nothrow_t", size, tag);
}
RTWATCH_EXPORT_CXX void* operator new(size_t size, std::align_val_t alignment,
                                      const std::nothrow_t& tag) noexcept
{
    return Forward<CNewAlignedNoThrow, size_t, std::align_val_t, const std::nothrow_t&>(
        kNew, "operator new", nextNewAlignedNoThrow, "_ZnwmSt11align_val_tRKSt9nothrow_t", size,
        alignment, tag);
}
RTWATCH_EXPORT_CXX void* operator new[](size_t size, std::align_val_t alignment,
                                        const std::nothrow_t& tag) noexcept
{
    return Forward<CNewAlignedNoThrow, size_t, std::align_val_t, const std::nothrow_t&>(
        kNew, "operator new[]", nextNewArrayAlignedNoThrow, "_ZnamSt11align_val_tRKSt9nothrow_t",
        size, alignment, tag);
}

RTWATCH_EXPORT_CXX void operator delete(void* memory) noexcept
{
    // The name recorded is the readable one, shared by the forms of operator delete; the mangled
    // one only selects the definition to call.
    ForwardDelete("operator delete", nextDelete, "_ZdlPv", memory);
}
RTWATCH_EXPORT_CXX void operator delete[](void* memory) noexcept
{
    ForwardDelete("operator delete[]", nextDeleteArray, "_ZdaPv", memory);
}
RTWATCH_EXPORT_CXX void operator delete(void* memory, size_t size) noexcept
{
    // The size is handed on, as the next definition may rely on it. That definition may also call
    // the plain operator delete, which comes back through the watch; ForwardDelete's guard keeps
    // it from being recorded again.
    ForwardDelete("operator delete", nextDeleteSized, "_ZdlPvm", memory, size);
}
RTWATCH_EXPORT_CXX void operator delete[](void* memory, size_t size) noexcept
{
    ForwardDelete("operator delete[]", nextDeleteArraySized, "_ZdaPvm", memory, size);
}
RTWATCH_EXPORT_CXX void operator delete(void* memory, std::align_val_t alignment) noexcept
{
    // Memory from an aligned new must go to an aligned delete, so the alignment is passed on and
    // the plain form is not used in its place.
    ForwardDelete("operator delete", nextDeleteAligned, "_ZdlPvSt11align_val_t", memory, alignment);
}
RTWATCH_EXPORT_CXX void operator delete[](void* memory, std::align_val_t alignment) noexcept
{
    ForwardDelete("operator delete[]", nextDeleteArrayAligned, "_ZdaPvSt11align_val_t", memory,
                  alignment);
}
RTWATCH_EXPORT_CXX void operator delete(void* memory, size_t size,
                                        std::align_val_t alignment) noexcept
{
    ForwardDelete("operator delete", nextDeleteSizedAligned, "_ZdlPvmSt11align_val_t", memory, size,
                  alignment);
}
RTWATCH_EXPORT_CXX void operator delete[](void* memory, size_t size,
                                          std::align_val_t alignment) noexcept
{
    ForwardDelete("operator delete[]", nextDeleteArraySizedAligned, "_ZdaPvmSt11align_val_t",
                  memory, size, alignment);
}
RTWATCH_EXPORT_CXX void operator delete(void* memory, const std::nothrow_t& tag) noexcept
{
    // This form is called by the language when a constructor throws in a new expression with
    // std::nothrow. The tag's type is given explicitly to keep it a reference.
    ForwardDelete<CDeleteNoThrow, const std::nothrow_t&>("operator delete", nextDeleteNoThrow,
                                                         "_ZdlPvRKSt9nothrow_t", memory, tag);
}
RTWATCH_EXPORT_CXX void operator delete[](void* memory, const std::nothrow_t& tag) noexcept
{
    ForwardDelete<CDeleteNoThrow, const std::nothrow_t&>(
        "operator delete[]", nextDeleteArrayNoThrow, "_ZdaPvRKSt9nothrow_t", memory, tag);
}
RTWATCH_EXPORT_CXX void operator delete(void* memory, std::align_val_t alignment,
                                        const std::nothrow_t& tag) noexcept
{
    ForwardDelete<CDeleteAlignedNoThrow, std::align_val_t, const std::nothrow_t&>(
        "operator delete", nextDeleteAlignedNoThrow, "_ZdlPvSt11align_val_tRKSt9nothrow_t", memory,
        alignment, tag);
}
RTWATCH_EXPORT_CXX void operator delete[](void* memory, std::align_val_t alignment,
                                          const std::nothrow_t& tag) noexcept
{
    ForwardDelete<CDeleteAlignedNoThrow, std::align_val_t, const std::nothrow_t&>(
        "operator delete[]", nextDeleteArrayAlignedNoThrow, "_ZdaPvSt11align_val_tRKSt9nothrow_t",
        memory, alignment, tag);
}
