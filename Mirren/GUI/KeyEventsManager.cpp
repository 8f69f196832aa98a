// The key events manager's walks: entries without listeners are dropped as they are met, filters
// are asked once per entry and walk, and listeners may register, remove themselves or ask for
// providers while they run (the walk follows the filters as they stood when it began).
#include "Mirren/GUI/KeyEventsManager.h"

#include <vector>

namespace Mirren::GUI
{

namespace KeyEventsManagerDetail
{
constexpr std::size_t kInitialBuckets = 16;
}

CKeyEventsManager::CKeyEventsManager() : providers(KeyEventsManagerDetail::kInitialBuckets)
{
    providers.max_load_factor(1.0F);
}

CKeyEventsManager::~CKeyEventsManager() = default;

CKeyEventsManager::CProvider* CKeyEventsManager::GetKeyEvents(IKeyEventFilter* filter)
{
    std::unique_ptr<CProvider>& provider = providers[filter];
    if (provider == nullptr)
        provider = std::make_unique<CProvider>();
    return provider.get();
}

bool CKeyEventsManager::Accept(const IKeyEvent& event)
{
    return Walk(event, false) != nullptr;
}

void CKeyEventsManager::Notify(const IKeyEvent& event)
{
    Walk(event, true);
}

CKeyEventsManager::CProvider* CKeyEventsManager::Walk(const IKeyEvent& event, bool notifyAll)
{
    // The filters as they stand now: a listener may add or drop entries, which would move the
    // map's own iterators.
    std::vector<IKeyEventFilter*> filters;
    filters.reserve(providers.size());
    for (const auto& entry : providers)
        filters.push_back(entry.first);

    ++walkDepth;
    CProvider* wanted = nullptr;
    for (IKeyEventFilter* const filter : filters)
    {
        const auto entry = providers.find(filter);
        if (entry == providers.end())
            continue;
        CProvider* const provider = entry->second.get();
        if (provider == nullptr || !provider->HasListeners())
        {
            if (walkDepth == 1)
                providers.erase(entry);
            continue;
        }
        if (filter != nullptr && !filter->Accept(event))
            continue;
        if (!notifyAll)
        {
            wanted = provider;
            break;
        }
        provider->Notify(event);
    }
    --walkDepth;
    return wanted;
}

} // namespace Mirren::GUI
