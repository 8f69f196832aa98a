// Carrying a rewritten undo snapshot's new values into the snapshots that still hold the values
// it replaced, nested objects copied where something inside them changes.
#include "Mirren/Serialization/IncrementalRewrite.h"

#include "Mirren/Serialization/IncrementalDataBuffer.h"
#include "Mirren/Serialization/IncrementalEntryMap.h"
#include "Mirren/Serialization/IncrementalMemDataObject.h"

namespace Mirren::Serialization
{

CIncrementalRewrite::CIncrementalRewrite(const CIncrementalMemDataObject& before,
                                         const CIncrementalMemDataObject& after)
{
    Collect(before, after);
}

CIncrementalRewrite::~CIncrementalRewrite() = default;

void CIncrementalRewrite::Collect(const CIncrementalMemDataObject& before,
                                  const CIncrementalMemDataObject& after)
{
    for (const auto& [name, old] : *before.entries)
    {
        const CEntry* const found = after.Find(name.c_str());
        if (found == nullptr || *found == old)
            continue;
        replacements.try_emplace(old.get(), old, *found);
        isEmpty = false;
        // A snapshot that shares none of the object but some of the values inside it gets
        // those replaced too.
        if (old->nested != nullptr && (*found)->nested != nullptr)
            Collect(*old->nested, *(*found)->nested);
    }
}

CIncrementalRewrite::CEntry CIncrementalRewrite::Replace(const CEntry& entry)
{
    if (entry == nullptr)
        return nullptr;
    if (const auto found = replacements.find(entry.get()); found != replacements.end())
        return found->second.second;
    const CIncrementalMemDataObject* const nested = entry->nested.get();
    if (nested == nullptr)
        return nullptr;
    // The copy is made once per object, so that the snapshots that shared the object go on
    // sharing it and an undo step between them still finds nothing changed there.
    std::unique_ptr<CIncrementalMemDataObject> copy;
    for (const auto& [name, inner] : *nested->entries)
    {
        CEntry replacement = Replace(inner);
        if (replacement == nullptr)
            continue;
        if (copy == nullptr)
        {
            copy = std::make_unique<CIncrementalMemDataObject>(nested->attributes);
            *copy->entries = *nested->entries;
            copy->isIncremental = nested->isIncremental;
        }
        Core::FindText(*copy->entries, name.c_str())->second = std::move(replacement);
    }
    CEntry replacement;
    if (copy != nullptr)
    {
        replacement = std::make_shared<CIncrementalDataBuffer>(0, entry->attributes);
        replacement->AdoptObject(std::move(copy));
    }
    replacements.try_emplace(entry.get(), entry, replacement);
    return replacement;
}

void CIncrementalRewrite::CarryInto(CIncrementalMemDataObject& snapshot)
{
    if (isEmpty)
        return;
    for (auto& entry : *snapshot.entries)
    {
        if (CEntry replacement = Replace(entry.second))
            entry.second = std::move(replacement);
    }
}

} // namespace Mirren::Serialization
