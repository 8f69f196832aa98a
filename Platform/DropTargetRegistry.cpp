// The process's table of registered drop targets, and the per-thread count of drag-and-drop
// users.
#include "Platform/DropTargetRegistry.h"

#include "Platform/DragDrop.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <mutex>
#include <unordered_map>

namespace Platform
{

namespace
{

struct CRegistry
{
    std::mutex mutex;
    // Guarded by mutex; each target holds one reference taken at registration.
    std::unordered_map<std::uint64_t, IDropTarget*> targets;
};

CRegistry& GetRegistry()
{
    static CRegistry registry;
    return registry;
}

thread_local int oleUserCount = 0;

// Takes the window's target out of the table; the caller releases it (outside the lock, since
// releasing may run the target's destructor).
IDropTarget* TakeTarget(WindowHandle window)
{
    CRegistry& registry = GetRegistry();
    const std::lock_guard lock(registry.mutex);
    const auto found = registry.targets.find(static_cast<std::uint64_t>(window));
    if (found == registry.targets.end())
        return nullptr;
    IDropTarget* const target = found->second;
    registry.targets.erase(found);
    return target;
}

} // namespace

HResult OleInitialize(void* reserved)
{
    static_cast<void>(reserved);
    return ++oleUserCount == 1 ? Hr::Ok : Hr::False;
}

void OleUninitialize()
{
    if (oleUserCount > 0)
        --oleUserCount;
}

HResult RegisterDragDrop(WindowHandle window, IDropTarget* target)
{
    if (!IsWindow(window))
        return Hr::InvalidWindow;
    if (target == nullptr)
        return Hr::InvalidArgument;
    CRegistry& registry = GetRegistry();
    const std::lock_guard lock(registry.mutex);
    if (!registry.targets.emplace(static_cast<std::uint64_t>(window), target).second)
        return Hr::AlreadyRegistered;
    target->AddRef();
    return Hr::Ok;
}

HResult RevokeDragDrop(WindowHandle window)
{
    if (!IsWindow(window))
        return Hr::InvalidWindow;
    IDropTarget* const target = TakeTarget(window);
    if (target == nullptr)
        return Hr::NotRegistered;
    target->Release();
    return Hr::Ok;
}

IDropTarget* FindDropTargetFor(WindowHandle window)
{
    CRegistry& registry = GetRegistry();
    for (WindowHandle current = window; current != kNoWindow && IsWindow(current);
         current = GetAncestor(current, Ga::Parent))
    {
        const std::lock_guard lock(registry.mutex);
        const auto found = registry.targets.find(static_cast<std::uint64_t>(current));
        if (found == registry.targets.end())
            continue;
        found->second->AddRef();
        return found->second;
    }
    return nullptr;
}

void RevokeDropTargetOfDestroyedWindow(WindowHandle window)
{
    if (IDropTarget* const target = TakeTarget(window))
        target->Release();
}

} // namespace Platform
