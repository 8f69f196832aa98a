// The description list of an aggregate filter: each entry shows one description of another
// collection (the aggregate's own, or a sub-filter's), so published descriptions are never
// copied unless they are renamed.
#pragma once

#include "Mirren/Containers/Vector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP
{

// Entry i is element index of collection. The collections are borrowed: their owner (the
// aggregate and its sub-filters) keeps them alive and never moves their elements while the
// mapper is used. Filled while the aggregate is built; not locked.
template<class I>
class TDescriptionMapper : public virtual Containers::IConstVector<I>
{
public:
    using Collection = Containers::IConstVector<I>;

    struct CEntry
    {
        const Collection* collection = nullptr;
        int32_t index = -1;
    };

    [[nodiscard]] int GetCount() const override { return static_cast<int>(entries.size()); }
    // index is the caller's to keep in [0, GetCount()).
    [[nodiscard]] const I& GetAt(int index) const override
    {
        const CEntry& entry = entries[static_cast<size_t>(index)];
        return entry.collection->GetAt(entry.index);
    }

    // Not RT. Returns the index of the new entry.
    int32_t Add(const Collection& collection, int32_t index)
    {
        entries.push_back({&collection, index});
        return static_cast<int32_t>(entries.size()) - 1;
    }
    [[nodiscard]] const CEntry& GetEntry(int32_t index) const
    {
        return entries[static_cast<size_t>(index)];
    }
    // Gives every entry the collection that partner answers for its own; the index stays.
    // partner returns its argument for a collection it does not know.
    template<class Partner>
    void Repoint(const Partner& partner)
    {
        for (CEntry& entry : entries)
            entry.collection = partner(entry.collection);
    }

private:
    std::vector<CEntry> entries;
};

} // namespace Mirren::Audio::DSP
