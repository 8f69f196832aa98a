// The per-module class registry over the window system's class table.
#include "Mirren/GUI/WindowClassManager.h"

#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/CriticalSection.h"
#include "Platform/WindowClass.h"

#include <string>
#include <unordered_map>

namespace Mirren::GUI
{

// Keeps a locked map from class name to module for the classes the window system accepted, so that
// the same classes can be unregistered later. Registration goes to the window system first and
// reaches the map only on success. The destructor empties the map through UnregisterAll, and the
// two queries read it under the same lock.
struct CWin32WindowClassManager::CState
{
    mutable System::CCriticalSection lock;
    // Guarded by lock: class name to the module it was registered with.
    std::unordered_map<std::string, Platform::ModuleHandle> classes;
};

CWin32WindowClassManager& CWin32WindowClassManager::Get()
{
    static CWin32WindowClassManager manager;
    return manager;
}

CWin32WindowClassManager::CWin32WindowClassManager() : state(std::make_unique<CState>()) {}

CWin32WindowClassManager::~CWin32WindowClassManager()
{
    UnregisterAll();
}

bool CWin32WindowClassManager::RegisterWindowClass(const Platform::CWindowClass& windowClass)
{
    if (!Platform::RegisterClass(windowClass))
        return false;
    const Core::CScopedLock lock(&state->lock);
    state->classes.try_emplace(windowClass.name, windowClass.module);
    return true;
}

void CWin32WindowClassManager::UnregisterAll()
{
    const Core::CScopedLock lock(&state->lock);
    for (const auto& [name, module] : state->classes)
        Platform::UnregisterClass(name.c_str(), module);
    // Forgotten under the same lock, so a later call, such as the destructor's after an explicit
    // one, does not unregister these classes twice.
    state->classes.clear();
}

bool CWin32WindowClassManager::IsRecorded(const char* name) const
{
    const Core::CScopedLock lock(&state->lock);
    // Null is tested first because the lookup builds a std::string from name, which null does not
    // allow.
    return name != nullptr && state->classes.count(name) != 0;
}

int CWin32WindowClassManager::GetRecordedCount() const
{
    const Core::CScopedLock lock(&state->lock);
    return static_cast<int>(state->classes.size());
}

} // namespace Mirren::GUI
