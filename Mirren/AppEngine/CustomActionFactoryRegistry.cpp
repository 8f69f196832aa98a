// The registry of code-action factories by type name.
#include "Mirren/AppEngine/CustomActionFactoryRegistry.h"

#include "Mirren/AppEngine/CustomActionType.h"
#include "Mirren/AppEngine/CustomAppModel.h"
#include "Mirren/Core/StringKeyMap.h"

namespace Mirren::AppEngine
{

// Holds action factories in a map keyed by type name, each entry pairing a factory with the owner
// that registered it. Add fills the map and the first entry under a name stays until Remove or
// Clear deletes it, so lookups through Find depend on that order. CopyFrom and RegisterInto pass
// on the contents of a whole registry, the one as owned clones, the other as borrowed pointers.
class CSkinModelFactory;

template<class Owner>
struct TCustomActionFactoryRegistry<Owner>::CEntries
{
    // Entries sit on the heap, so a pointer given out by Find stays valid while others are added,
    // until its own entry is erased.
    Core::TStringKeyMap<std::unique_ptr<CCustomActionType>> map;
};

template<class Owner>
TCustomActionFactoryRegistry<Owner>::TCustomActionFactoryRegistry()
    : entries(std::make_unique<CEntries>())
{
}

// Defaulted here because deleting CEntries needs its complete type, which the header lacks.
template<class Owner>
TCustomActionFactoryRegistry<Owner>::~TCustomActionFactoryRegistry() = default;

template<class Owner>
bool TCustomActionFactoryRegistry<Owner>::Add(Owner* owner, const char* typeName,
                                              ICustomActionFactory* factory, bool takeOwnership)
{
    // The entry is built first so that a refused factory handed over is deleted with it.
    auto entry = std::make_unique<CCustomActionType>(owner, typeName, factory, takeOwnership);
    if (typeName == nullptr || typeName[0] == 0)
        return false;
    if (Core::FindText(entries->map, typeName) != entries->map.end())
        return false;
    entries->map.emplace(Core::CCharString(typeName), std::move(entry));
    return true;
}

template<class Owner>
void TCustomActionFactoryRegistry<Owner>::CopyFrom(const TCustomActionFactoryRegistry& other)
{
    // Copying from itself would clone each factory only for Add to refuse the name and delete the
    // clone.
    if (&other == this)
        return;
    for (const auto& [name, entry] : other.entries->map)
    {
        ICustomActionFactory* const clone =
            entry->GetFactory() != nullptr ? entry->GetFactory()->Clone() : nullptr;
        // Passed as owned, so a clone refused for a duplicate name is deleted by Add. Without an
        // owner, the new entry's own PreProcess and CreateAction return false; its factory is
        // still reachable through Find.
        if (clone != nullptr)
            (void)Add(nullptr, name.c_str(), clone, true);
    }
}

template<class Owner>
void TCustomActionFactoryRegistry<Owner>::RegisterInto(ICustomAppModel& target) const
{
    // The target only borrows these factories, so the entries here must outlive its use of them.
    for (const auto& [name, entry] : entries->map)
        (void)target.RegisterCustomActionFactory(name.c_str(), entry->GetFactory(), false);
}

template<class Owner>
bool TCustomActionFactoryRegistry<Owner>::Remove(const char* typeName)
{
    if (typeName == nullptr)
        return false;
    const auto found = Core::FindText(entries->map, typeName);
    if (found == entries->map.end())
        return false;
    entries->map.erase(found);
    return true;
}

template<class Owner>
void TCustomActionFactoryRegistry<Owner>::Clear()
{
    entries->map.clear();
}

template<class Owner>
CCustomActionType* TCustomActionFactoryRegistry<Owner>::Find(const char* typeName) const
{
    if (typeName == nullptr)
        return nullptr;
    const auto found = Core::FindText(entries->map, typeName);
    return found != entries->map.end() ? found->second.get() : nullptr;
}

template<class Owner>
int TCustomActionFactoryRegistry<Owner>::GetCount() const
{
    return static_cast<int>(entries->map.size());
}

// The member definitions are visible only in this source, so another Owner needs its own line here
// and must convert to the CSkinModelFactory pointer that CCustomActionType takes.
template class TCustomActionFactoryRegistry<CSkinModelFactory>;

} // namespace Mirren::AppEngine
