// The functions the watch replaces, as the next object in the lookup order defines them (the C
// library's, or a sanitizer's that sits behind the watch), found once and kept.
#pragma once

#include <atomic>
#include <cstddef>

namespace Corvex::RTWatch
{

// Not RT on its first call for a name: dlsym. version, when given, picks that version of a
// symbol the C library defines twice (the condition variables) when the next definition is the
// C library's. Aborts with a message when the symbol is missing: the watch cannot forward.
void* FindNextSymbol(const char* name, const char* version = nullptr) noexcept;

// True while FindNextSymbol runs on this thread: the allocation functions then serve from a
// static arena, since the lookup itself may allocate before malloc has been found.
bool IsFindingSymbols() noexcept;

// RT: the next definition of name, found on the first call and kept in slot.
template<typename TFunction>
TFunction Next(std::atomic<TFunction>& slot, const char* name,
               const char* version = nullptr) noexcept
{
    TFunction function = slot.load(std::memory_order_acquire);
    if (function == nullptr)
    {
        function = reinterpret_cast<TFunction>(FindNextSymbol(name, version));
        slot.store(function, std::memory_order_release);
    }
    return function;
}

// The static arena of allocations made while symbols are being found. Never freed.
void* AllocateFromArena(size_t size, size_t alignment) noexcept;
bool IsFromArena(const void* memory) noexcept;
// The bytes an arena block may hold from memory on: its size is not kept.
size_t ArenaBytesFrom(const void* memory) noexcept;

} // namespace Corvex::RTWatch
