// The collection objects of skins: counts within their bounds, items brought to the count in a
// fixed order of events, the prototype item, and FOREACHs following their sources.
// Not RT: the model's thread only.
#include "Mirren/AppEngine/SkinCollection.h"

#include "Mirren/Containers/NamedAttributes.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

namespace Mirren::AppEngine
{

// Keeps the number of built items equal to a bounded count and keeps FOREACHs in step with their
// sources. A requested count goes through ApplyCount, which clamps it, and UpdateItems, which
// compares it with the factory's slots and builds or deletes the difference. UpdateItems raises
// countChanging before it touches a slot and itemsChanged once the factory update is closed. A
// FOREACH listens to both: it disconnects its surplus items on the first and recomputes its own
// count on the second.
int ClampCollectionCount(int count, int minCount, int maxCount)
{
    if (minCount >= 0)
        count = std::max(count, minCount);
    // The maximum is applied after the minimum, so it wins when they conflict: count 2 with bounds
    // 5 and 3 becomes 5, then 3.
    if (maxCount >= 0)
        count = std::min(count, maxCount);
    return std::clamp(count, 0, kMaxCollectionItems);
}

Core::CCharString MakeCeilingWarning(const char* id, int requested)
{
    const std::string limit = std::to_string(kMaxCollectionItems);
    const std::string text = std::string("Collection '") + (id != nullptr ? id : "") +
                             "': a count of " + std::to_string(requested) +
                             " is above the limit of " + limit + " items, " + limit + " used.";
    return Core::CCharString(text.c_str());
}

CSkinCollectionBase::CSkinCollectionBase(const char* id) : id(id != nullptr ? id : "") {}

CSkinCollectionBase::~CSkinCollectionBase()
{
    // Shrinking to 0 builds nothing, so the virtual AddItemParameters is not reached from this
    // destructor. The factory must outlive this step because it hands out the items to delete.
    count = 0;
    UpdateItems();
    factory.reset();
    // A follower removes itself from the list while it is told.
    while (!followers.empty())
        followers.back()->OnSourceGone(*this);
}

void CSkinCollectionBase::SetItemName(const char* name)
{
    if (name != nullptr && name[0] != 0)
        itemName.Assign(name);
}

// Only stores the bounds; they take effect at the next ApplyCount.
void CSkinCollectionBase::SetCountRange(int min, int max)
{
    minCount = min;
    maxCount = max;
}

DataModel::ICollectionItem* CSkinCollectionBase::GetItem(int index) const
{
    // The limit is the factory's slot count, not count: during a shrink count already holds the
    // smaller target, and the slots above it must still be reachable to be disconnected.
    if (factory == nullptr || index < 0 || index >= factory->GetCount())
        return nullptr;
    return factory->GetItem(index);
}

void CSkinCollectionBase::SetItemFactory(ISkinCollectionItemFactory* newFactory)
{
    if (factory != nullptr && factory.get() != newFactory)
    {
        // The items of the old factory go with it.
        const int kept = count;
        // Runs the normal shrink with the old factory still in place, then restores the count so
        // that the last UpdateItems rebuilds as many items with the new one. With a count of 3,
        // listeners are told of 0 and then of 3.
        count = 0;
        UpdateItems();
        count = kept;
    }
    factory.reset(newFactory);
    UpdateItems();
}

void CSkinCollectionBase::AddItemParameters(Containers::INamedAttributes&, int) {}

bool CSkinCollectionBase::PrecompileSources()
{
    return true;
}

// For the id "list", index 2 gives "list[2]" and the prototype's index -1 gives "list[]".
Core::CCharString CSkinCollectionBase::MakeItemId(int index) const
{
    std::string text(id.c_str());
    text += '[';
    if (index >= 0)
        text += std::to_string(index);
    text += ']';
    return Core::CCharString(text.c_str());
}

void CSkinCollectionBase::MakeItemParameters(Containers::INamedAttributes& parameters, int index)
{
    const std::string name(itemName.c_str());
    parameters.SetValue((name + "_id").c_str(), MakeItemId(index).c_str());
    // The prototype has no index of its own and gets "0", although its id has empty brackets.
    parameters.SetValue((name + "_index").c_str(),
                        index >= 0 ? std::to_string(index).c_str() : "0");
    AddItemParameters(parameters, index);
}

// Answers true only to the caller that opened the update. A nested caller gets false, and passing
// that to EndFactoryUpdate leaves the outer update open.
bool CSkinCollectionBase::BeginFactoryUpdate()
{
    if (isUpdating || factory == nullptr)
        return false;
    isUpdating = true;
    factory->BeginUpdate();
    return true;
}

void CSkinCollectionBase::EndFactoryUpdate(bool isOpened, bool refresh)
{
    if (!isOpened || factory == nullptr)
        return;
    // isUpdating is cleared after EndUpdate, so a BeginFactoryUpdate reached from inside EndUpdate
    // opens no second update.
    factory->EndUpdate(refresh);
    isUpdating = false;
}

void CSkinCollectionBase::DisconnectItems(int from, int to) const
{
    for (int index = std::max(from, 0); index < to; ++index)
    {
        if (DataModel::ICollectionItem* const item = GetItem(index))
            item->Disconnect();
    }
}

void CSkinCollectionBase::UpdateItems()
{
    if (factory == nullptr)
        return;
    const int current = factory->GetCount();
    if (current == count)
        return;
    const int target = count;
    // Sent while the old items still exist, so that followers can disconnect what depends on them
    // first. GetCount already answers the new count here.
    countChanging.Notify(target);
    const bool isOpened = BeginFactoryUpdate();
    // Grow and Shrink both receive the signed difference. CSkinCollectionItemSlots acts on it in
    // Grow only when it is positive and in Shrink only when it is negative, so new slots exist
    // before they are filled and old ones go after they are emptied.
    factory->Grow(target - current);
    if (target > current)
    {
        for (int index = current; index < target; ++index)
        {
            Containers::CNamedAttributes parameters;
            MakeItemParameters(parameters, index);
            (void)factory->CreateItem(index, MakeItemId(index).c_str(), parameters);
        }
    }
    else
    {
        // All leaving items are disconnected before the first is deleted. Going from 4 to 2, slots
        // 2 and 3 are disconnected, then both are deleted.
        DisconnectItems(target, current);
        for (int index = target; index < current; ++index)
            delete factory->DetachItem(index);
    }
    factory->Shrink(target - current);
    EndFactoryUpdate(isOpened, true);
    itemsChanged.Notify();
}

void CSkinCollectionBase::ApplyCount(int requested)
{
    // Without a factory the count is still stored, and SetItemFactory builds the items later.
    count = ClampCollectionCount(requested, minCount, maxCount);
    UpdateItems();
}

bool CSkinCollectionBase::Precompile()
{
    if (isPrecompiled)
        return true;
    // Set before the sources are built, so a call that comes back here through them returns at
    // once instead of recursing. Later calls answer true without building again.
    isPrecompiled = true;
    const bool areSourcesBuilt = PrecompileSources();
    if (factory == nullptr)
        return areSourcesBuilt;
    Containers::CNamedAttributes parameters;
    MakeItemParameters(parameters, -1);
    const bool isOpened = BeginFactoryUpdate();
    factory->Grow(1);
    const bool isBuilt = factory->CreatePrecompiledItem(0, MakeItemId(-1).c_str(), parameters);
    factory->Shrink(1);
    EndFactoryUpdate(isOpened, false);
    return areSourcesBuilt && isBuilt;
}

void CSkinCollectionBase::DisconnectPrecompiledItem()
{
    if (isPrecompiled && factory != nullptr && factory->GetCount() > 0)
        DisconnectItems(0, 1);
}

// Works on slot 0 and leaves count alone. UpdateItems takes each slot the factory reports for an
// ordinary item, so the prototype has to be released before ordinary items are built.
void CSkinCollectionBase::ReleasePrecompiledItem()
{
    if (isPrecompiled && factory != nullptr && factory->GetCount() > 0)
    {
        const bool isOpened = BeginFactoryUpdate();
        factory->Grow(-1);
        delete factory->DetachItem(0);
        factory->Shrink(-1);
        EndFactoryUpdate(isOpened, true);
    }
    isPrecompiled = false;
}

// Raises neither event and leaves count as it is.
void CSkinCollectionBase::Disconnect()
{
    if (factory != nullptr)
    {
        const bool isOpened = BeginFactoryUpdate();
        DisconnectItems(0, factory->GetCount());
        EndFactoryUpdate(isOpened, true);
    }
    countValue = nullptr;
}

void CSkinCollectionBase::AddFollower(CForEachSkinCollection* follower)
{
    followers.push_back(follower);
}

void CSkinCollectionBase::RemoveFollower(CForEachSkinCollection* follower)
{
    // Removes all entries of the follower, since a FOREACH that adds the same source twice is
    // listed twice. The destructor's loop relies on this to come to an end.
    std::erase(followers, follower);
}

CForEachSkinCollection::CForEachSkinCollection(const char* id)
    : CSkinCollectionBase(id),
      countChangingListener(this, &CForEachSkinCollection::OnSourceCountChanging),
      itemsChangedListener(this, &CForEachSkinCollection::OnSourceItemsChanged)
{
}

CForEachSkinCollection::~CForEachSkinCollection()
{
    // Has to happen here: the listeners and the source list are members of this class and are gone
    // by the time the base destructor runs.
    Disconnect();
}

// Leaves the entry's pointer set; the callers clear the list or null the pointer themselves.
void CForEachSkinCollection::StopFollowing(const CSource& source)
{
    if (source.collection == nullptr)
        return;
    source.collection->GetItemsChangedEvent().RemoveListener(itemsChangedListener);
    source.collection->GetCountChangedEvent().RemoveListener(countChangingListener);
    if (auto* const base = dynamic_cast<CSkinCollectionBase*>(source.collection))
        base->RemoveFollower(this);
}

void CForEachSkinCollection::Disconnect()
{
    CSkinCollectionBase::Disconnect();
    for (const CSource& source : sources)
        StopFollowing(source);
    sources.clear();
}

int CForEachSkinCollection::GetSourcesCount() const
{
    return static_cast<int>(std::count_if(sources.begin(), sources.end(), [](const CSource& source)
                                          { return source.collection != nullptr; }));
}

void CForEachSkinCollection::OnSourceGone(DataModel::IConstCollection& source)
{
    if (auto* const base = dynamic_cast<CSkinCollectionBase*>(&source))
        base->RemoveFollower(this);
    // A source that is gone has no items: its entry stays, counted as empty, so that the items
    // of this FOREACH never go on without it.
    for (CSource& entry : sources)
    {
        if (entry.collection == &source)
        {
            StopFollowing(entry);
            entry.collection = nullptr;
        }
    }
    OnSourceItemsChanged();
}

void CForEachSkinCollection::AddSource(const char* sourceId, DataModel::IConstCollection& source)
{
    sources.push_back(CSource{Core::CCharString(sourceId != nullptr ? sourceId : ""), &source});
    source.GetItemsChangedEvent().AddListener(itemsChangedListener);
    source.GetCountChangedEvent().AddListener(countChangingListener);
    if (auto* const base = dynamic_cast<CSkinCollectionBase*>(&source))
        base->AddFollower(this);
    // Counted after the source is in the list. With two sources declared, a first one of 5 items
    // gives 0, and a second one of 3 then gives 3.
    ApplyCount(ComputeSourcesCount());
}

int CForEachSkinCollection::ComputeSourcesCount() const
{
    // Entries of sources that are gone still count towards the declared number; their null pointer
    // brings the result to 0 below. The declared number has to be set before the first AddSource,
    // or items are built with the parameters of the first source alone.
    if (sources.empty() || static_cast<int>(sources.size()) < declaredSourcesCount)
        return 0;
    int smallest = INT_MAX;
    for (const CSource& source : sources)
        smallest = std::min(smallest, source.collection != nullptr ? source.collection->GetCount() : 0);
    return std::max(smallest, 0);
}

void CForEachSkinCollection::OnSourceCountChanging(int newCount)
{
    if (GetItemFactory() == nullptr)
        return;
    const bool isOpened = BeginFactoryUpdate();
    // When a source goes from 5 to 2 and this FOREACH has 4 items, slots 2 and 3 are disconnected
    // now and deleted when itemsChanged arrives. If the new count is not below the own count, the
    // range is empty.
    DisconnectItems(newCount, GetCount());
    EndFactoryUpdate(isOpened, false);
}

void CForEachSkinCollection::OnSourceItemsChanged()
{
    ApplyCount(ComputeSourcesCount());
}

void CForEachSkinCollection::AddItemParameters(Containers::INamedAttributes& parameters, int index)
{
    // For the source "rows" and the item name "item", index 2 gives "rows_item_id" the value
    // "rows[2]", and the prototype gets "rows[]".
    const std::string suffix = std::string("_") + GetItemName() + "_id";
    for (const CSource& source : sources)
    {
        std::string value(source.id.c_str());
        value += '[';
        if (index >= 0)
            value += std::to_string(index);
        value += ']';
        parameters.SetValue((std::string(source.id.c_str()) + suffix).c_str(), value.c_str());
    }
}

bool CForEachSkinCollection::PrecompileSources()
{
    bool isBuilt = true;
    for (const CSource& source : sources)
    {
        if (source.collection != nullptr)
            isBuilt = source.collection->Precompile() && isBuilt;
    }
    return isBuilt;
}

} // namespace Mirren::AppEngine
