// The memory and the common reference count of the proxies of one model object tree.
#include "Mirren/AppEngineAngelScript/ASProxyPool.h"

#include <cstring>

namespace Mirren::AppEngineAngelScript
{

CASProxyPool::CASProxyPool(int blockCapacity)
{
    // A negative capacity is taken as zero, since converted to size_t it would become a huge
    // request and reserve would throw.
    blocks.reserve(static_cast<std::size_t>(blockCapacity > 0 ? blockCapacity : 0));
}

CASProxyPool::~CASProxyPool()
{
    // The proxies live inside the blocks, so their destructors have to run before the memory goes.
    DestroyProxies();
    FreeBlocks();
}

void* CASProxyPool::AllocateBlock(std::size_t bytes)
{
    return ::operator new(bytes);
}

void CASProxyPool::AddBlock(void* block)
{
    if (block == nullptr)
        return;
    // Ownership passes on entry: when the list cannot grow, the block is freed before the
    // exception leaves, and the caller must not free it again.
    try
    {
        blocks.push_back(block);
    }
    catch (...)
    {
        ::operator delete(block);
        throw;
    }
}

void CASProxyPool::ResetBlocks(int capacity)
{
    DestroyProxies();
    FreeBlocks();
    // The root pointed into a block just freed. The reference count is not touched, so the builder
    // keeps its reference.
    root = nullptr;
    initialized = false;
    blocks.reserve(static_cast<std::size_t>(capacity > 0 ? capacity : 0));
}

CASProxyBase** CASProxyPool::GetMemberSlot(CASProxyBase* proxy, int index) noexcept
{
    // With a 24-byte record, slot 2 lies at 24 + 2 * 8 = 40 bytes from the proxy.
    auto* record = reinterpret_cast<unsigned char*>(proxy);
    return reinterpret_cast<CASProxyBase**>(record + GetProxyRecordSize(proxy->GetKind())
                                            + static_cast<std::size_t>(index)
                                                  * sizeof(CASProxyBase*));
}

void CASProxyPool::ClearSlots(void* block, int recordBytes, std::size_t slotBytes) noexcept
{
    if (slotBytes > 0)
        std::memset(static_cast<unsigned char*>(block) + recordBytes, 0, slotBytes);
}

void CASProxyPool::AddRef() noexcept
{
    refCount.fetch_add(1, std::memory_order_relaxed);
}

void CASProxyPool::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last reference. The
    // acquire-release order makes other threads' earlier work visible before the deletion.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

int32_t CASProxyPool::GetRefCount() const noexcept
{
    return refCount.load(std::memory_order_relaxed);
}

void CASProxyPool::DetachAll()
{
    for (CASProxyBase* proxy : proxies)
        proxy->Detach();
}

void CASProxyPool::AddProxy(CASProxyBase* proxy)
{
    // This runs inside the base constructor, when the derived part does not exist yet, so the
    // pointer may only be stored.
    proxies.push_back(proxy);
}

void CASProxyPool::DestroyProxies()
{
    // All proxies are detached while all still exist, and only then is the first destroyed.
    DetachAll();
    for (CASProxyBase* proxy : proxies)
        proxy->~CASProxyBase();
    proxies.clear();
}

void CASProxyPool::FreeBlocks()
{
    for (void* block : blocks)
        ::operator delete(block);
    blocks.clear();
}

} // namespace Mirren::AppEngineAngelScript
