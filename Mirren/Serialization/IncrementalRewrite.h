// A rewrite of one undo snapshot carried into the others: the values it replaced are replaced
// wherever another snapshot still holds them, so that the snapshots keep agreeing where they did.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Mirren::Serialization
{

class CIncrementalDataBuffer;
class CIncrementalMemDataObject;

// What a rewrite of one snapshot replaced: under each name (nested objects included) whose value
// the rewrite holds as another value, the old value and the new one. Snapshots share a value
// only while it did not change from one to the next, so a snapshot that holds one of the old
// values is one whose state had that value unchanged up to the rewritten one: carried into it,
// the new value takes the old one's place there too. A nested object that holds an old value
// deeper down takes the new one in place: every snapshot that shares the object holds the old
// value, so each of them is to take the new one. The old values and the objects changed are
// kept alive for as long as this object lives, so that no other value is taken for one of them.
// Not locked.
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

    // Puts the new values in place of the old ones in snapshot, looking only under the names
    // that changed. Whether snapshot held any old value: a value passes only from a snapshot to
    // the next one written against it, so the snapshots that hold an old value are neighbours,
    // and a walk away from the rewritten snapshot can stop at the first one that held none.
    bool CarryInto(CIncrementalMemDataObject& snapshot);

private:
    using CEntry = std::shared_ptr<CIncrementalDataBuffer>;
    // One name whose value the rewrite replaced, with the names replaced inside it when both
    // values are nested objects.
    struct CChange
    {
        std::string name;
        CEntry old;
        CEntry replacement;
        std::vector<CChange> inner;
    };

    static void Collect(const CIncrementalMemDataObject& before,
                        const CIncrementalMemDataObject& after, std::vector<CChange>& found);
    bool Carry(CIncrementalMemDataObject& snapshot, const std::vector<CChange>& level);

    std::vector<CChange> changes;
    // The nested objects that took new values in place, kept alive, by their nested snapshot.
    std::unordered_map<const CIncrementalMemDataObject*, CEntry> changedObjects;
};

} // namespace Mirren::Serialization
