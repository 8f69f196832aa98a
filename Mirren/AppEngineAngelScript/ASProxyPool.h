// The memory and the common reference count of the proxies of one model object tree: a script
// reference to any proxy keeps the whole tree alive, and the tree goes at once with the last one.
#pragma once

#include "Mirren/AppEngineAngelScript/ASProxyBase.h"
#include "Mirren/AppEngineAngelScript/ASProxyKind.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace Mirren::AppEngineAngelScript
{

// Created with one reference, its creator's. The creator (the skin script engine's tree builder)
// fills it, calls DetachAll when its model goes and then drops its reference; scripts add and
// drop references through their handles, on any thread (the count is atomic). The last Release
// detaches every proxy, destroys them in construction order and frees the blocks and the pool.
class CASProxyPool
{
public:
    // blockCapacity: how many blocks the list is sized for up front.
    explicit CASProxyPool(int blockCapacity);
    CASProxyPool(const CASProxyPool&) = delete;
    CASProxyPool& operator=(const CASProxyPool&) = delete;

    // A raw block of bytes for AddBlock.
    [[nodiscard]] static void* AllocateBlock(std::size_t bytes);
    // Takes over a block made by AllocateBlock; it is freed with the pool.
    void AddBlock(void* block);
    // Destroys every proxy (detached first), frees the blocks and sizes the list for capacity:
    // for a builder that starts over before any script has seen the tree.
    void ResetBlocks(int capacity);

    // A new proxy of class P in a block of its own with memberCount zeroed member slots after
    // its record; the pool owns both. P's constructor takes the pool first, then args. Null for a
    // class larger than the record of its kind (its fields would overlap the slots).
    template<class P, class... A>
    P* CreateProxy(int memberCount, A&&... args)
    {
        const int recordBytes = GetProxyRecordSize(P::kKind);
        if (sizeof(P) > static_cast<std::size_t>(recordBytes))
            return nullptr;
        const std::size_t slotBytes = static_cast<std::size_t>(memberCount > 0 ? memberCount : 0)
                                      * sizeof(CASProxyBase*);
        void* block = AllocateBlock(static_cast<std::size_t>(recordBytes) + slotBytes);
        AddBlock(block);
        ClearSlots(block, recordBytes, slotBytes);
        return new (block) P(*this, std::forward<A>(args)...);
    }

    // The member slot index of proxy (which must have been made with more slots than index).
    [[nodiscard]] static CASProxyBase** GetMemberSlot(CASProxyBase* proxy, int index) noexcept;

    void AddRef() noexcept;
    // Frees the pool and every proxy in it when the count reaches zero.
    void Release();
    [[nodiscard]] int32_t GetRefCount() const noexcept;

    // Detaches every proxy in construction order; they stay valid script objects.
    void DetachAll();

    void SetInitialized(bool isInitialized) noexcept { initialized = isInitialized; }
    [[nodiscard]] bool IsInitialized() const noexcept { return initialized; }
    void SetRoot(CASProxyBase* proxy) noexcept { root = proxy; }
    [[nodiscard]] CASProxyBase* GetRoot() const noexcept { return root; }
    [[nodiscard]] int GetProxyCount() const noexcept { return static_cast<int>(proxies.size()); }

    // Called by the constructor of CASProxyBase.
    void AddProxy(CASProxyBase* proxy);

private:
    ~CASProxyPool();

    static void ClearSlots(void* block, int recordBytes, std::size_t slotBytes) noexcept;
    void DestroyProxies();
    void FreeBlocks();

    std::vector<CASProxyBase*> proxies;
    std::atomic<int32_t> refCount{1};
    std::vector<void*> blocks;
    CASProxyBase* root = nullptr;
    bool initialized = false;
};

} // namespace Mirren::AppEngineAngelScript
