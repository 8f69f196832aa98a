// A rewrite of one undo snapshot carried into the others: the values it replaced are replaced
// wherever another snapshot still holds them, so that the snapshots keep agreeing where they did.
#pragma once

#include <memory>
#include <unordered_map>
#include <utility>

namespace Mirren::Serialization
{

class CIncrementalDataBuffer;
class CIncrementalMemDataObject;

// What a rewrite of one snapshot replaced: under each name (nested objects included) whose value
// the rewrite holds as another value, the old value and the new one. Snapshots share a value
// only while it did not change from one to the next, so a snapshot that holds one of the old
// values is one whose state had that value unchanged up to the rewritten one: carried into it,
// the new value takes the old one's place there too. The old values are kept alive for as long
// as this object lives, so that no other value is ever taken for one of them. Not locked.
class CIncrementalRewrite
{
public:
    // before holds the snapshot's values before the rewrite, after those after it. A name that
    // after lacks is left alone.
    CIncrementalRewrite(const CIncrementalMemDataObject& before,
                        const CIncrementalMemDataObject& after);
    CIncrementalRewrite(const CIncrementalRewrite&) = delete;
    CIncrementalRewrite& operator=(const CIncrementalRewrite&) = delete;
    ~CIncrementalRewrite();

    // Nothing was replaced.
    [[nodiscard]] bool IsEmpty() const noexcept { return isEmpty; }
    // Puts the new values in place of the old ones in snapshot. A nested object that holds an
    // old value deeper down is replaced by a copy that holds the new one; the snapshots that
    // shared that object share the copy.
    void CarryInto(CIncrementalMemDataObject& snapshot);

private:
    using CEntry = std::shared_ptr<CIncrementalDataBuffer>;

    void Collect(const CIncrementalMemDataObject& before, const CIncrementalMemDataObject& after);
    // The value that takes entry's place; null when entry stays.
    [[nodiscard]] CEntry Replace(const CEntry& entry);

    // Keyed by the old value: the old value (kept alive) and the one taking its place, null for
    // a nested object found to stay as it is.
    std::unordered_map<const CIncrementalDataBuffer*, std::pair<CEntry, CEntry>> replacements;
    bool isEmpty = true;
};

} // namespace Mirren::Serialization
