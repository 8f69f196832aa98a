// A model factory's registry of code-action factories by type name: the one filled by the host
// of the skin (searched first, copied into nested factories) and the one of the engine's own
// actions are both of this kind.
#pragma once

#include <memory>

namespace Mirren::AppEngine
{

class CCustomActionType;
class ICustomActionFactory;
class ICustomAppModel;

// Type names are byte texts, case-sensitive. Not locked: a registry belongs to the thread of
// its model factory. Owner is the class of the model factories that register entries.
template<class Owner>
class TCustomActionFactoryRegistry
{
public:
    TCustomActionFactoryRegistry();
    TCustomActionFactoryRegistry(const TCustomActionFactoryRegistry&) = delete;
    TCustomActionFactoryRegistry& operator=(const TCustomActionFactoryRegistry&) = delete;
    // Deletes every entry, and with it every factory an entry owns.
    ~TCustomActionFactoryRegistry();

    // Enters factory under typeName for owner (may be null). A null or empty name, or one
    // present already, is refused: false, and a factory handed over is deleted at once.
    bool Add(Owner* owner, const char* typeName, ICustomActionFactory* factory, bool takeOwnership);
    // Adds an owned clone of every factory of other, with no owner; a factory whose clone is
    // null is skipped, and so is a name present here already.
    void CopyFrom(const TCustomActionFactoryRegistry& other);
    // Registers every factory of this registry, not owned, with target's
    // ICustomAppModel::RegisterCustomActionFactory.
    void RegisterInto(ICustomAppModel& target) const;
    // Deletes the entry of typeName, and its factory when the entry owns it; false when absent.
    bool Remove(const char* typeName);
    void Clear();
    // The entry of typeName; null when absent.
    [[nodiscard]] CCustomActionType* Find(const char* typeName) const;
    [[nodiscard]] int GetCount() const;

private:
    // The text-keyed map, defined with its heavy header in the source file.
    struct CEntries;

    std::unique_ptr<CEntries> entries;
};

} // namespace Mirren::AppEngine
