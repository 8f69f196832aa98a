// A window-system drawing object (a bitmap or a font) shared by several holders through a
// counted record, so that caches and drawers keep the same pixels or the same font.
#pragma once

#include "Mirren/Core/EventProvider.h"
#include "Platform/GdiTypes.h"

#include <atomic>

namespace Mirren::Graphics
{

// Made on the heap by Create, freed by the Release that takes the last use. Counting is atomic;
// the notifier is used by one thread at a time.
class CSharedGdiHandle
{
public:
    // A new record over handle (which may be null), owning it, with one use.
    [[nodiscard]] static CSharedGdiHandle* Create(Platform::GdiHandle handle);

    // One more holder: counts it and notifies changed.
    void AddUse();
    // One holder fewer; the last one deletes the handle (when owned and not null) and the
    // record. The record must not be used by this holder afterwards.
    void Release();

    [[nodiscard]] Platform::GdiHandle GetHandle() const { return handle; }
    // Hands the handle to the caller; the record keeps none.
    [[nodiscard]] Platform::GdiHandle DetachHandle()
    {
        const Platform::GdiHandle detached = handle;
        handle = Platform::kNoGdiObject;
        return detached;
    }
    [[nodiscard]] int GetUseCount() const { return useCount.load(); }

    // Set at creation: the handle goes with the record.
    bool owned = true;
    // Notified each time a new holder shares the record.
    Core::CEventProvider changed;

private:
    explicit CSharedGdiHandle(Platform::GdiHandle handle) : handle(handle) {}
    ~CSharedGdiHandle();

    Platform::GdiHandle handle;
    std::atomic<int> useCount{1};
};

} // namespace Mirren::Graphics
