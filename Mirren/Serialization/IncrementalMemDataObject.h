// An undo snapshot: a stream of named values that shares every value which did not change with
// the snapshot it was written against, and the difference of two neighbouring snapshots.
#pragma once

#include "Mirren/Serialization/DataStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Serialization
{

class CIncrementalDataBuffer;

// Where a value lies in a snapshot: the name of its entry at each level, outermost first.
using CEntryPath = std::vector<std::string>;

// A snapshot written against a reference (the snapshot before it, not owned, null for none).
// Each write first drops the entry of its name; when the reference holds an equal value under
// that name, that value is shared instead of storing a new one, otherwise a new value is stored
// and the snapshot no longer counts as unchanged. Values are shared by reference counting, so a
// value lives as long as any snapshot or difference holds it. Reads are the values' strict
// reads; a missing entry fails. Writes under a null or empty name store nothing and report the
// result of building the value. Not locked: one thread at a time.
class CIncrementalMemDataObject final : public virtual IReadWriteDataStream
{
public:
    // A snapshot to be written against reference, which must stay alive while this snapshot is
    // written or asked IsUnchanged. isIncremental is returned by IsIncremental; attributes
    // (not owned, null allowed) are returned by GetAttributes and carried by the new values.
    CIncrementalMemDataObject(CIncrementalMemDataObject* reference, bool isIncremental,
                              const Containers::IConstNamedAttributes* attributes);
    // A snapshot without reference, not incremental and not unchanged.
    explicit CIncrementalMemDataObject(
        const Containers::IConstNamedAttributes* attributes = nullptr);
    CIncrementalMemDataObject(const CIncrementalMemDataObject&) = delete;
    CIncrementalMemDataObject& operator=(const CIncrementalMemDataObject&) = delete;
    ~CIncrementalMemDataObject() override;

    // IReadDataStream.
    [[nodiscard]] bool IsIncremental() const override { return isIncremental; }
    [[nodiscard]] bool ReadObject(const char* name, IDeSerialize& object) override;
    [[nodiscard]] bool ReadBytes(const char* name, void*& data, uint64_t& size) override;
    [[nodiscard]] bool ReadBytes(const char* name, void*& data, int32_t& size) override;
    [[nodiscard]] bool ReadString(const char* name, char*& text) override;
    [[nodiscard]] bool ReadDouble(const char* name, double& value) override;
    [[nodiscard]] bool ReadFloat(const char* name, float& value) override;
    [[nodiscard]] bool ReadInt64(const char* name, int64_t& value) override;
    [[nodiscard]] bool ReadInt32(const char* name, int32_t& value) override;
    [[nodiscard]] bool ReadBool(const char* name, bool& value) override;
    [[nodiscard]] bool ReadBytesInto(const char* name, void* buffer, uint64_t& size) override;
    [[nodiscard]] const Containers::IConstNamedAttributes* GetAttributes() const override
    {
        return attributes;
    }

    // IWriteDataStream. A failed write leaves no entry under its name. WriteObject writes the
    // object into a new nested snapshot against the reference's nested snapshot of that name;
    // when the object wrote nothing new there, the reference's whole value is shared instead.
    // A failed Serialize stores nothing and is the result.
    [[nodiscard]] bool WriteObject(const char* name, const ISerialize& object) override;
    [[nodiscard]] bool WriteBytes(const char* name, const void* data, uint64_t size) override;
    [[nodiscard]] bool WriteString(const char* name, const char* text) override;
    [[nodiscard]] bool WriteDouble(const char* name, const double& value) override;
    [[nodiscard]] bool WriteFloat(const char* name, const float& value) override;
    [[nodiscard]] bool WriteInt64(const char* name, const int64_t& value) override;
    [[nodiscard]] bool WriteInt32(const char* name, const int32_t& value) override;
    [[nodiscard]] bool WriteBool(const char* name, const bool& value) override;

    [[nodiscard]] bool HasEntry(const char* name) const;
    // Releases every entry; the snapshot no longer counts as unchanged.
    void Clear() noexcept;
    // Releases the entry of that name; true also when there was none.
    bool RemoveEntry(const char* name);

    // True when there is a reference, every value written so far equals the reference's value
    // of the same name, and the reference holds no entry that was not written again (a state
    // that lost an entry is a change).
    [[nodiscard]] bool IsUnchanged() const noexcept;
    // Counts the snapshot as unchanged again exactly when it has a reference: the start of a
    // new round of writes.
    void ResetUnchangedFlag() noexcept;
    // Replaces the reference; the snapshot no longer counts as unchanged.
    void SetReference(CIncrementalMemDataObject* newReference) noexcept;
    [[nodiscard]] const CIncrementalMemDataObject* GetReference() const noexcept
    {
        return reference;
    }

    // Fills result (emptied first, left without reference) with what other holds differently
    // from this snapshot: every entry of other that this snapshot does not share with it, nested
    // snapshots reduced to their own differences. result is incremental when something was left
    // out, so a reader keeps its values for the missing entries. Where this snapshot holds a
    // name that other lacks, an incremental stream could not say so: at that level result holds
    // all of other's entries instead. False, result untouched, unless one of the two snapshots is
    // the other's reference.
    [[nodiscard]] bool ComputeDifference(const CIncrementalMemDataObject& other,
                                         CIncrementalMemDataObject& result) const;

    // Releases this snapshot's entries and takes source's (source is left empty), together
    // with source's unchanged state; the reference stays. How a rewrite of a snapshot replaces
    // its entries only once it is complete.
    void TakeEntriesFrom(CIncrementalMemDataObject& source) noexcept;

    // Fills this snapshot (emptied first) with base's entries, with source's value in their place
    // at each of paths where source holds one; a nested object on the way to such a value is a
    // new one, filled the same way, that shares every other value with base's. How a rewrite
    // takes only some of the values written anew. Whether any value differs from base's; when
    // none does, this snapshot holds base's entries.
    bool TakeValuesAt(const CIncrementalMemDataObject& base,
                      const CIncrementalMemDataObject& source,
                      const std::vector<CEntryPath>& paths);

    [[nodiscard]] size_t GetEntryCount() const noexcept;
    // The value stored under name, null when absent.
    [[nodiscard]] const CIncrementalDataBuffer* FindValue(const char* name) const;
    // How many snapshots and differences hold the value stored under name; 0 when absent.
    [[nodiscard]] long GetEntryUseCount(const char* name) const;
    // True when both snapshots hold the very same value under name.
    [[nodiscard]] bool SharesEntry(const char* name, const CIncrementalMemDataObject& other) const;

private:
    // Walks the entries of the snapshots it is carried into.
    friend class CIncrementalRewrite;

    using CEntry = std::shared_ptr<CIncrementalDataBuffer>;
    // The text-keyed map of the entries (names hashed and compared byte by byte, the map owning
    // its key copies), defined with the map's heavy header in the source file.
    struct CEntryMap;

    [[nodiscard]] const CEntry* Find(const char* name) const;
    [[nodiscard]] const CEntry* FindInReference(const char* name) const;
    // The write of every kind but Object: equals tests the reference's value, store writes a
    // new one.
    template<class Equals, class Store>
    bool WriteValue(const char* name, Equals&& equals, Store&& store);
    // The difference without the neighbour check: shared values identify equal entries
    // whichever snapshots hold them, which is what nested snapshots need.
    static void AddDifference(const CIncrementalMemDataObject& from,
                              const CIncrementalMemDataObject& to,
                              CIncrementalMemDataObject& result);
    [[nodiscard]] bool HoldsEveryNameOf(const CIncrementalMemDataObject& other) const;
    // TakeValuesAt at one level: the paths' names from depth on.
    bool TakeValuesAt(const CIncrementalMemDataObject& base,
                      const CIncrementalMemDataObject& source,
                      const std::vector<const CEntryPath*>& paths, size_t depth);

    CIncrementalMemDataObject* reference;
    // Never null.
    std::unique_ptr<CEntryMap> entries;
    bool isUnchanged;
    bool isIncremental;
    const Containers::IConstNamedAttributes* attributes;
};

} // namespace Mirren::Serialization
