// Carrying a rewritten undo snapshot's new values into the snapshots that still hold the values
// it replaced, looking only under the names that changed.
#include "Mirren/Serialization/IncrementalRewrite.h"

#include "Mirren/Serialization/IncrementalDataBuffer.h"
#include "Mirren/Serialization/IncrementalEntryMap.h"
#include "Mirren/Serialization/IncrementalMemDataObject.h"

#include <utility>

namespace Mirren::Serialization
{

CIncrementalRewrite::CIncrementalRewrite(const CIncrementalMemDataObject& before,
                                         const CIncrementalMemDataObject& after)
{
    Collect(before, after, changes);
}

CIncrementalRewrite::~CIncrementalRewrite() = default;

void CIncrementalRewrite::Collect(const CIncrementalMemDataObject& before,
                                  const CIncrementalMemDataObject& after,
                                  std::vector<CChange>& found)
{
    for (const auto& [name, old] : *before.entries)
    {
        const CEntry* const now = after.Find(name.c_str());
        if (now == nullptr || *now == old)
            continue;
        CChange change{name.c_str(), old, *now, {}};
        // A snapshot that shares none of the object but some of the values inside it gets
        // those replaced.
        if (old->nested != nullptr && (*now)->nested != nullptr)
            Collect(*old->nested, *(*now)->nested, change.inner);
        found.push_back(std::move(change));
    }
}

bool CIncrementalRewrite::Carry(CIncrementalMemDataObject& snapshot,
                                const std::vector<CChange>& level)
{
    bool isReplaced = false;
    for (const CChange& change : level)
    {
        const auto held = Core::FindText(*snapshot.entries, change.name.c_str());
        if (held == snapshot.entries->end())
            continue;
        CEntry& entry = held->second;
        if (entry == change.old)
        {
            entry = change.replacement;
            isReplaced = true;
            continue;
        }
        if (change.inner.empty() || entry == nullptr || entry->nested == nullptr)
            continue;
        CIncrementalMemDataObject& nested = *entry->nested;
        // Shared with a snapshot that took the new values already.
        if (changedObjects.count(&nested) != 0)
        {
            isReplaced = true;
            continue;
        }
        if (Carry(nested, change.inner))
        {
            changedObjects.emplace(&nested, entry);
            isReplaced = true;
        }
    }
    return isReplaced;
}

bool CIncrementalRewrite::CarryInto(CIncrementalMemDataObject& snapshot)
{
    return Carry(snapshot, changes);
}

} // namespace Mirren::Serialization
