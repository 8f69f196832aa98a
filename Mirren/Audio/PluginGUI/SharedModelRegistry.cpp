// The registry's map, behind a lock that is never held while a model is built or destroyed.
#include "Mirren/Audio/PluginGUI/SharedModelRegistry.h"

#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/Core/StringKeyMap.h"

#include <mutex>

namespace Mirren::Audio::Plugin
{

namespace SharedModelRegistryStore
{

// While an entry is in the map its count is at least 1: Add enters it with 1, and Release erases
// it on reaching 0.
struct CEntry
{
    std::unique_ptr<AppEngine::CSkinModel> model;
    int references = 0;
};

// A function-local static is built on first use, and C++ makes that thread-safe.
std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

// Hold Lock() for as long as the map or an iterator into it is in use.
Core::TStringKeyMap<CEntry>& Entries()
{
    static Core::TStringKeyMap<CEntry> entries;
    return entries;
}

} // namespace SharedModelRegistryStore

using namespace SharedModelRegistryStore;

// Lookup and count change share one lock, so no Release can drop the model in between. Each
// non-null result needs one Release with the same path.
AppEngine::CSkinModel* CSharedModelRegistry::Acquire(const char* path)
{
    const std::lock_guard<std::mutex> guard(Lock());
    const auto found = Core::FindText(Entries(), path);
    if (found == Entries().end())
        return nullptr;
    ++found->second.references;
    return found->second.model.get();
}

bool CSharedModelRegistry::Add(const char* path, std::unique_ptr<AppEngine::CSkinModel> model)
{
    {
        const std::lock_guard<std::mutex> guard(Lock());
        if (Core::FindText(Entries(), path) == Entries().end())
        {
            // The entry starts without a model and with a count of 0; both are filled before the
            // lock is let go.
            CEntry& entry = Entries()[Core::CCharString(path)];
            entry.model = std::move(model);
            entry.references = 1;
            return true;
        }
    }
    // Destroyed here, outside the lock.
    model.reset();
    return false;
}

void CSharedModelRegistry::Release(const char* path)
{
    std::unique_ptr<AppEngine::CSkinModel> last;
    {
        const std::lock_guard<std::mutex> guard(Lock());
        const auto found = Core::FindText(Entries(), path);
        if (found == Entries().end())
            return;
        if (--found->second.references > 0)
            return;
        // Erasing the entry with its model inside would run the model's destructor under the lock.
        // The mutex is not recursive, so a destructor that called the registry again would hang.
        last = std::move(found->second.model);
        Entries().erase(found);
    }
    // The model (a global one with its state file utility) goes outside the lock.
    last.reset();
}

int CSharedModelRegistry::GetModelCount()
{
    const std::lock_guard<std::mutex> guard(Lock());
    return static_cast<int>(Entries().size());
}

int CSharedModelRegistry::GetReferenceCount(const char* path)
{
    const std::lock_guard<std::mutex> guard(Lock());
    const auto found = Core::FindText(Entries(), path);
    return found == Entries().end() ? 0 : found->second.references;
}

} // namespace Mirren::Audio::Plugin
