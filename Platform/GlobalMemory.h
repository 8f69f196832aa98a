// Memory blocks that data transfer hands from one owner to another by handle (movable or fixed,
// locked for access), and the task memory in which transferred descriptions keep their parts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform
{

// A memory block. Handles are never reused, so a freed block's handle stays dead. Null is no
// block.
enum class GlobalHandle : std::uint64_t
{
};
inline constexpr GlobalHandle kNoGlobal{};

// GlobalAlloc flags.
namespace Gmem
{
inline constexpr unsigned Fixed = 0x0000;
inline constexpr unsigned Moveable = 0x0002;
inline constexpr unsigned ZeroInit = 0x0040;
} // namespace Gmem

// A block of bytes (0 is allowed); with Gmem::ZeroInit its bytes are zero, otherwise their
// value is unspecified. Fixed and movable blocks behave alike here: a block never moves while it
// lives. Null when the memory cannot be had. Any thread.
[[nodiscard]] GlobalHandle GlobalAlloc(unsigned flags, std::size_t bytes);
// The block's first byte, counting one lock more; the address stays valid until the block is
// freed. Null for a dead handle.
[[nodiscard]] void* GlobalLock(GlobalHandle block);
// Counts one lock less. True while the block stays locked after the call; false when this
// unlock was its last, when it was not locked, or for a dead handle.
bool GlobalUnlock(GlobalHandle block);
// The size asked for at allocation; 0 for a dead handle.
[[nodiscard]] std::size_t GlobalSize(GlobalHandle block);
// Frees the block, locked or not: kNoGlobal on success, the handle itself when it was dead.
GlobalHandle GlobalFree(GlobalHandle block);
// A new block (movable unless flags say otherwise) holding a copy of the block's bytes; null for
// a dead handle or when the memory cannot be had.
[[nodiscard]] GlobalHandle CopyGlobalBlock(GlobalHandle block, unsigned flags = Gmem::Moveable);

// Task memory: what the receiver of a transferred description frees. Realloc of null
// allocates; Realloc to 0 bytes and Free of null follow the C library.
[[nodiscard]] void* CoTaskMemAlloc(std::size_t bytes);
[[nodiscard]] void* CoTaskMemRealloc(void* memory, std::size_t bytes);
void CoTaskMemFree(void* memory);

} // namespace Platform
