// Memory blocks in one process-wide table keyed by handles that are never reused.
#include "Platform/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace Platform
{

namespace
{

// Keeps memory blocks in one table behind one mutex and hands out numbers for them instead of
// addresses. A block is allocated, locked to get its address, unlocked and freed by its handle,
// and each of these calls takes the mutex for itself. The lock count is bookkeeping that decides
// only what unlocking answers. Task memory is separate: it goes straight to the C heap and has no
// handles.
struct CBlock
{
    std::unique_ptr<std::byte[]> bytes;
    // The size asked for: 0 for an empty block, though its array has one byte.
    std::size_t size = 0;
    int lockCount = 0;
};

struct CBlockTable
{
    std::mutex mutex;
    // Guarded by mutex.
    std::unordered_map<std::uint64_t, CBlock> blocks;
    // Raised before use, so the first handle is 1 and 0 stays free to mean no block.
    std::uint64_t lastHandle = 0;
};

CBlockTable& GetTable()
{
    static CBlockTable table;
    return table;
}

// Caller holds the table's lock; null for a dead handle.
CBlock* FindBlock(CBlockTable& table, GlobalHandle block)
{
    const auto found = table.blocks.find(static_cast<std::uint64_t>(block));
    return found == table.blocks.end() ? nullptr : &found->second;
}

} // namespace

GlobalHandle GlobalAlloc(unsigned flags, std::size_t bytes)
{
    // A block of 0 bytes still gets an address of its own.
    std::unique_ptr<std::byte[]> memory(new (std::nothrow) std::byte[bytes == 0 ? 1 : bytes]);
    if (memory == nullptr)
        return kNoGlobal;
    if ((flags & Gmem::ZeroInit) != 0)
        std::memset(memory.get(), 0, bytes);
    CBlockTable& table = GetTable();
    // Taken only after the memory is allocated and zeroed, so a large block doesn't hold up other
    // threads.
    const std::lock_guard lock(table.mutex);
    const std::uint64_t handle = ++table.lastHandle;
    table.blocks.emplace(handle, CBlock{std::move(memory), bytes, 0});
    return GlobalHandle{handle};
}

void* GlobalLock(GlobalHandle block)
{
    CBlockTable& table = GetTable();
    const std::lock_guard lock(table.mutex);
    CBlock* const found = FindBlock(table, block);
    if (found == nullptr)
        return nullptr;
    ++found->lockCount;
    // The address is that of the separate array, so it stays the same when the table grows.
    return found->bytes.get();
}

bool GlobalUnlock(GlobalHandle block)
{
    CBlockTable& table = GetTable();
    const std::lock_guard lock(table.mutex);
    CBlock* const found = FindBlock(table, block);
    if (found == nullptr || found->lockCount == 0)
        return false;
    // After two locks the first unlock answers true and the second false; a third stops at the
    // check above, so the count never goes below 0.
    return --found->lockCount > 0;
}

std::size_t GlobalSize(GlobalHandle block)
{
    CBlockTable& table = GetTable();
    const std::lock_guard lock(table.mutex);
    const CBlock* const found = FindBlock(table, block);
    return found == nullptr ? 0 : found->size;
}

GlobalHandle GlobalFree(GlobalHandle block)
{
    CBlockTable& table = GetTable();
    const std::lock_guard lock(table.mutex);
    // Erasing the entry also releases its bytes, whatever the lock count.
    return table.blocks.erase(static_cast<std::uint64_t>(block)) == 0 ? block : kNoGlobal;
}

GlobalHandle CopyGlobalBlock(GlobalHandle block, unsigned flags)
{
    // The calls below lock the table one by one; holding its mutex across them would deadlock, as
    // it is not recursive.
    const void* const source = GlobalLock(block);
    if (source == nullptr)
        return kNoGlobal;
    const std::size_t size = GlobalSize(block);
    // Zeroing is dropped because every byte is overwritten by the copy.
    const GlobalHandle copy = GlobalAlloc(flags & ~Gmem::ZeroInit, size);
    // If the allocation failed, copy is null, locking it finds nothing, and the null handle is
    // returned after the source is unlocked.
    if (void* const target = GlobalLock(copy))
    {
        std::memcpy(target, source, size);
        GlobalUnlock(copy);
    }
    GlobalUnlock(block);
    return copy;
}

void* CoTaskMemAlloc(std::size_t bytes)
{
    return std::malloc(bytes);
}

void* CoTaskMemRealloc(void* memory, std::size_t bytes)
{
    return std::realloc(memory, bytes);
}

void CoTaskMemFree(void* memory)
{
    std::free(memory);
}

} // namespace Platform
