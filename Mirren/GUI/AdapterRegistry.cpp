// The adapter registry: a list under a lock, swept by the destruction of the library's statics.
#include "Mirren/GUI/AdapterRegistry.h"

#include "Mirren/GUI/ObjectAdapter.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/CriticalSection.h"

#include <algorithm>
#include <vector>

namespace Mirren::GUI
{

namespace AdapterRegistryDetail
{
// Made on first use; its destruction at unload sweeps what is still listed.
class CRegistry
{
public:
    CRegistry() = default;
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;
    ~CRegistry() { DetachAndDeleteAll(); }

    void Add(IObjectAdapter* adapter)
    {
        const Core::CScopedLock guard(&lock);
        adapters.push_back(adapter);
    }

    void Remove(IObjectAdapter* adapter)
    {
        const Core::CScopedLock guard(&lock);
        adapters.erase(std::remove(adapters.begin(), adapters.end(), adapter), adapters.end());
    }

    void DetachAndDeleteAll()
    {
        const Core::CScopedLock guard(&lock);
        // Taken out first: a destructor that removes itself must find nothing to change.
        const std::vector<IObjectAdapter*> swept = std::move(adapters);
        adapters.clear();
        for (IObjectAdapter* const adapter : swept)
        {
            adapter->Detach();
            delete adapter;
        }
    }

    int GetCount()
    {
        const Core::CScopedLock guard(&lock);
        return static_cast<int>(adapters.size());
    }

private:
    System::CCriticalSection lock;
    std::vector<IObjectAdapter*> adapters;
};

CRegistry& GetRegistry()
{
    static CRegistry registry;
    return registry;
}
} // namespace AdapterRegistryDetail

void AdapterRegistry::Add(IObjectAdapter* adapter)
{
    AdapterRegistryDetail::GetRegistry().Add(adapter);
}

void AdapterRegistry::Remove(IObjectAdapter* adapter)
{
    AdapterRegistryDetail::GetRegistry().Remove(adapter);
}

void AdapterRegistry::DetachAndDeleteAll()
{
    AdapterRegistryDetail::GetRegistry().DetachAndDeleteAll();
}

int AdapterRegistry::GetCount()
{
    return AdapterRegistryDetail::GetRegistry().GetCount();
}

} // namespace Mirren::GUI
