// The collection objects of skins: COLLECTION, whose count is set by the skin, its count
// parameter, a model state or a script, and FOREACH, whose count follows the smallest count of
// the collections it is declared over. Both build and remove their items through an item factory
// that replays the element's recorded content once per item.
#pragma once

#include "Mirren/AppEngine/PendingSkinCollection.h"
#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/Collection.h"

#include <memory>
#include <vector>

namespace Mirren::Containers
{
class INamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::AppEngine
{

class CForEachSkinCollection;

// A collection never holds more items than this, whatever its "max_count", its count parameter,
// a model state or a script asks for: counts come from outside the skin, and every item is a
// model of its own.
inline constexpr int kMaxCollectionItems = 4096;

// The bounds of a count: minCount when it is at least 0, maxCount when it is at least 0, the
// ceiling in any case, and never below 0.
[[nodiscard]] int ClampCollectionCount(int count, int minCount, int maxCount);

// The warning for a count above the ceiling asked of the collection id: "Collection '<id>': a
// count of <requested> is above the limit of 4096 items, 4096 used."
[[nodiscard]] Core::CCharString MakeCeilingWarning(const char* id, int requested);

// What COLLECTION and FOREACH share: the count, the item names, the item factory, both events
// and the prototype item. Lives on the thread of the model that holds it; nothing is locked.
// Items are only appended and removed at the end; an item is never rebuilt while it exists.
class CSkinCollectionBase : public virtual DataModel::IConstCollection,
                            public virtual IPendingSkinCollection
{
public:
    // id may be null or empty (an unnamed FOREACH).
    explicit CSkinCollectionBase(const char* id);
    CSkinCollectionBase(const CSkinCollectionBase&) = delete;
    CSkinCollectionBase& operator=(const CSkinCollectionBase&) = delete;
    // Deletes every item (disconnected first), then the item factory, and lets the FOREACHs
    // that follow this collection go of it.
    ~CSkinCollectionBase() override;

    [[nodiscard]] int GetCount() const override { return count; }
    // Disconnects every item; they stay in their slots until the count drops or the collection
    // goes. The count parameter is forgotten.
    void Disconnect() override;
    [[nodiscard]] Core::TIArgEventProvider<int>& GetCountChangedEvent() override
    {
        return countChanging;
    }
    [[nodiscard]] Core::IEventProvider& GetItemsChangedEvent() override { return itemsChanged; }
    [[nodiscard]] DataModel::ICollectionItem* GetItem(int index) const override;
    bool Precompile() override;
    void DisconnectPrecompiledItem() override;
    void ReleasePrecompiledItem() override;
    // Takes factory (null: none) over, deleting one held before, and brings the items to count.
    void SetItemFactory(ISkinCollectionItemFactory* factory) override;

    [[nodiscard]] const char* GetId() const { return id.c_str(); }
    // The prefix of the item parameter names ("item" until set); null or empty keeps it.
    void SetItemName(const char* name);
    [[nodiscard]] const char* GetItemName() const { return itemName.c_str(); }
    // A bound below 0 is no bound; the ceiling applies in any case.
    void SetCountRange(int min, int max);
    [[nodiscard]] int GetMinCount() const { return minCount; }
    [[nodiscard]] int GetMaxCount() const { return maxCount; }
    [[nodiscard]] ISkinCollectionItemFactory* GetItemFactory() const { return factory.get(); }

protected:
    // Adds what a derived collection's items see besides the item id and index; index is -1
    // for the prototype.
    virtual void AddItemParameters(Containers::INamedAttributes& parameters, int index);
    // Builds what the prototype relies on first; true here.
    virtual bool PrecompileSources();

    // Brings the factory's items to count: countChanging with the count, items built in
    // increasing index order or disconnected and deleted from the end, itemsChanged.
    void UpdateItems();
    // count = the clamped value, then UpdateItems.
    void ApplyCount(int requested);
    // Opens or closes a factory update unless one is open already (closing only what it opened).
    [[nodiscard]] bool BeginFactoryUpdate();
    void EndFactoryUpdate(bool isOpened, bool refresh);
    // Disconnects the items of slots from to the last slot below to.
    void DisconnectItems(int from, int to) const;

    // The count parameter of a COLLECTION; cleared by Disconnect.
    DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>* countValue = nullptr;

private:
    friend class CForEachSkinCollection;

    // The item parameters for index (-1: the prototype) and the item id.
    void MakeItemParameters(Containers::INamedAttributes& parameters, int index);
    [[nodiscard]] Core::CCharString MakeItemId(int index) const;
    void AddFollower(CForEachSkinCollection* follower);
    void RemoveFollower(CForEachSkinCollection* follower);

    Core::CCharString id;
    Core::CCharString itemName{"item"};
    std::unique_ptr<ISkinCollectionItemFactory> factory;
    Core::TArgEventProvider<int> countChanging;
    Core::CEventProvider itemsChanged;
    // The FOREACHs that listen to this collection, told when it goes.
    std::vector<CForEachSkinCollection*> followers;
    int count = 0;
    int minCount = 0;
    int maxCount = -1;
    bool isPrecompiled = false;
    bool isUpdating = false;
};

// The COLLECTION element's object: its count is set from outside, within its bounds.
class CSkinCollection final : public CSkinCollectionBase, public virtual DataModel::ICollection
{
public:
    explicit CSkinCollection(const char* id) : CSkinCollectionBase(id) {}

    // Raised to minCount, lowered to maxCount and to the ceiling, never below 0.
    void SetCount(int requested) override { ApplyCount(requested); }
    [[nodiscard]] DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>*
    GetCountValue() const override
    {
        return countValue;
    }
    // The registered count parameter (borrowed; the model owns it).
    void SetCountValue(
        DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>* value)
    {
        countValue = value;
    }
};

// The FOREACH element's object: one item per index that every source has. Its items see, for
// each source s, "<s>_<item name>_id" naming the source's item of the same index. When a source
// is about to shrink, the FOREACH disconnects its items beyond the new count first; when a
// source has changed, it recomputes its own count.
class CForEachSkinCollection final : public CSkinCollectionBase
{
public:
    explicit CForEachSkinCollection(const char* id);
    // Disconnect, then the base's release of the items.
    ~CForEachSkinCollection() override;

    // The base's Disconnect, then lets go of every source.
    void Disconnect() override;
    // Follows source from now on (borrowed; it tells this FOREACH when it goes) and takes its
    // count into account.
    void AddSource(const char* sourceId, DataModel::IConstCollection& source);
    // The number of source ids the element names: until that many sources are connected the
    // FOREACH has no items, so that no item is built without the parameters of every source.
    void SetDeclaredSourcesCount(int sourcesCount) { declaredSourcesCount = sourcesCount; }
    // The sources followed now (a source that is gone no longer counts).
    [[nodiscard]] int GetSourcesCount() const;
    // Called by a source collection being destroyed: it is followed no more and counts as
    // empty from then on.
    void OnSourceGone(DataModel::IConstCollection& source);

protected:
    void AddItemParameters(Containers::INamedAttributes& parameters, int index) override;
    bool PrecompileSources() override;

private:
    struct CSource
    {
        Core::CCharString id;
        // Null once the source is gone.
        DataModel::IConstCollection* collection;
    };

    void OnSourceCountChanging(int newCount);
    void OnSourceItemsChanged();
    // The smallest count among the sources; 0 without sources, with fewer sources than declared,
    // or when it is below 1.
    [[nodiscard]] int ComputeSourcesCount() const;
    void StopFollowing(const CSource& source);

    std::vector<CSource> sources;
    int declaredSourcesCount = 0;
    Core::TArgCommand<CForEachSkinCollection, int> countChangingListener;
    Core::TCommand<CForEachSkinCollection> itemsChangedListener;
};

} // namespace Mirren::AppEngine
