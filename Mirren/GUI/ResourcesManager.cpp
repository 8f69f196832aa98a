// The process-wide GUI resources manager: the cursor cache beside the graphic resources.
#include "Mirren/GUI/ResourcesManager.h"

#include "Mirren/Core/ScopedLock.h"
#include "Mirren/Core/StringHash.h"
#include "Mirren/GUI/Cursors.h"
#include "Mirren/GUI/SharedCursor.h"
#include "Platform/Types.h"

namespace Mirren::GUI
{

IResourcesManager& CResourcesManager::GetInstance()
{
    static CResourcesManager instance;
    return instance;
}

CResourcesManager::~CResourcesManager()
{
    Purge(true);
}

std::size_t CResourcesManager::CPathHash::operator()(const std::string& path) const noexcept
{
    // Hashing stops at the first null character, which loses nothing here: every key is built from
    // a C string.
    return static_cast<std::size_t>(Core::HashFnv1a64(path.c_str()));
}

ICursor* CResourcesManager::GetCursor(const char* path)
{
    const Core::CScopedLock guard(&lock);
    if (path == nullptr || *path == '\0')
        return nullptr;
    const auto found = cursors.find(path);
    if (found != cursors.end())
        return found->second->Clone();
    // Read with the lock still held, so two threads asking for the same new path cannot both load
    // it.
    const Platform::CursorHandle handle = LoadCursorFile(path);
    if (handle == Platform::kNoCursor)
        return nullptr;
    auto* const cursor = new CCursor(handle, ECursorKind::kLoaded);
    // The cache holds a clone, so the record has two holders; clearing the cache leaves one and
    // the caller's cursor survives.
    cursors.emplace(path, cursor->Clone());
    return cursor;
}

void CResourcesManager::Purge(bool all)
{
    const Core::CScopedLock guard(&lock);
    graphics.Purge(all);
    // Runs whatever the flag says; a cursor is destroyed here only if no reference to it is left
    // outside.
    cursors.clear();
}

void CResourcesManager::Trim()
{
    const Core::CScopedLock guard(&lock);
    graphics.Trim();
    cursors.clear();
}

} // namespace Mirren::GUI
