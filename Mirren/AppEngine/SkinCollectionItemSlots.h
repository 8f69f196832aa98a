// What the item factories of skin collections share: the slots that hold the items, one per
// index, and the lookup of an item's object under the item id. The model's thread only.
#pragma once

#include "Mirren/DataModel/Collection.h"

#include <algorithm>
#include <vector>

namespace Mirren::AppEngine
{

// Item pointers by index, null for an empty slot. Deletes no item: whoever detaches one deletes
// it.
class CSkinCollectionItemSlots
{
public:
    [[nodiscard]] int GetCount() const { return static_cast<int>(items.size()); }
    // A positive delta appends that many empty slots; anything else does nothing.
    void Grow(int delta)
    {
        if (delta >= 1)
            items.resize(items.size() + static_cast<size_t>(delta), nullptr);
    }
    // A negative delta drops that many slots from the end (at most all); anything else does
    // nothing.
    void Shrink(int delta)
    {
        if (delta < 0)
            items.resize(items.size() - std::min(items.size(), static_cast<size_t>(-delta)));
    }
    // The item of slot index, emptying the slot; null for an empty slot or outside the slots.
    [[nodiscard]] DataModel::ICollectionItem* Detach(int index)
    {
        DataModel::ICollectionItem* const item = Get(index);
        if (item != nullptr)
            items[static_cast<size_t>(index)] = nullptr;
        return item;
    }
    [[nodiscard]] DataModel::ICollectionItem* Get(int index) const
    {
        return index >= 0 && index < GetCount() ? items[static_cast<size_t>(index)] : nullptr;
    }
    // Whether index names an existing slot that holds no item yet.
    [[nodiscard]] bool IsFree(int index) const
    {
        return index >= 0 && index < GetCount() && items[static_cast<size_t>(index)] == nullptr;
    }
    // Fills a free slot.
    void Put(int index, DataModel::ICollectionItem* item)
    {
        items[static_cast<size_t>(index)] = item;
    }

private:
    std::vector<DataModel::ICollectionItem*> items;
};

class ISkinModel;

// The object "<model id>.<name>" of an item's model; name alone when the id is empty; null for a
// null name.
[[nodiscard]] Runtime::IDynamicObject* FindCollectionItemObject(ISkinModel& model,
                                                                const char* name);

} // namespace Mirren::AppEngine
