// The parameter-mapping table value: editing, validation and its stored form.
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/LittleEndian.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace Mirren::Audio::PluginHost
{

namespace
{

constexpr char kMapEntry[] = "map";
// The earlier stored form: a count and one byte block per row.
constexpr char kRowsCountEntry[] = "rowsCount";
// 24 bytes: the two indexes at offsets 0 and 4, then min at 8 and max at 16, the offsets LoadEntry
// reads.
constexpr uint64_t kEntryBytes = 2 * sizeof(int32_t) + 2 * sizeof(double);

void FormatRowEntry(char (&name)[24], int32_t row)
{
    (void)std::snprintf(name, sizeof(name), "row%d", static_cast<int>(row));
}

// Reads 24 bytes from the given address without a check of its own; ReadRow makes sure that many
// are there.
[[nodiscard]] CParamsMappingTable::PluginParamIndex LoadEntry(const uint8_t* in) noexcept
{
    return {Serialization::LoadLittleEndian<int32_t>(in),
            Serialization::LoadLittleEndian<int32_t>(in + 4),
            Serialization::LoadLittleEndian<double>(in + 8),
            Serialization::LoadLittleEndian<double>(in + 16)};
}

// One stored row; false for anything that is not a valid row.
[[nodiscard]] bool ReadRow(Serialization::IReadDataStream& stream, const char* name,
                           std::vector<CParamsMappingTable::PluginParamIndex>& row)
{
    uint64_t size = 0;
    // The size is asked first: a stored row never sizes an allocation unchecked.
    if (!stream.ReadBytesInto(name, nullptr, size))
        return false;
    // Whole entries only: 48 bytes make two targets, 50 bytes are refused. The limit is tested in
    // 64 bits, before the size is narrowed for the allocation.
    if (size % kEntryBytes != 0 ||
        size / kEntryBytes > static_cast<uint64_t>(CParamsMappingTable::kMaxEntriesPerRow))
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A stored size of 0 is a valid empty row: the second read is skipped and the loop below has
    // nothing to do.
    if (size > 0 && !stream.ReadBytesInto(name, bytes.data(), size))
        return false;
    row.resize(static_cast<size_t>(size / kEntryBytes));
    for (size_t index = 0; index < row.size(); ++index)
    {
        row[index] = LoadEntry(bytes.data() + index * kEntryBytes);
        // One invalid entry refuses the row, and with it the whole table, since
        // DeSerializeRowBytes stops at the first row that fails.
        if (!CParamsMappingTable::IsValidEntry(row[index]))
            return false;
    }
    return true;
}

// One target as a nested object.
class CStoredTarget : public virtual Serialization::ISerializable
{
public:
    // Keeps a reference, so reading writes straight into the caller's element; the wrapper must
    // not outlive it, nor a resize of the vector that holds it.
    explicit CStoredTarget(CParamsMappingTable::PluginParamIndex& target) : target(target) {}

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        // Each write stands left of the &&, so a failed field does not keep the later ones from
        // being written; the result still tells of the failure. The row and table wrappers below
        // do the same.
        bool isWritten = stream.WriteInt32("pluginPropIndex", target.pluginPropIndex);
        isWritten = stream.WriteInt32("paramIndex", target.paramIndex) && isWritten;
        isWritten = stream.WriteDouble("min", target.min) && isWritten;
        return stream.WriteDouble("max", target.max) && isWritten;
    }

    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        return ReadTarget(stream, target);
    }

    // Both indexes are required; a missing range end of a full stream takes its default.
    static bool ReadTarget(Serialization::IReadDataStream& stream,
                           CParamsMappingTable::PluginParamIndex& target)
    {
        // In an incremental stream a missing field is no error and the target keeps the value it
        // had; in a full stream a missing index makes the result false.
        const bool isIncremental = stream.IsIncremental();
        bool isRead = stream.ReadInt32("pluginPropIndex", target.pluginPropIndex);
        isRead = stream.ReadInt32("paramIndex", target.paramIndex) && isRead;
        if (!stream.ReadDouble("min", target.min) && !isIncremental)
            target.min = 0.0;
        if (!stream.ReadDouble("max", target.max) && !isIncremental)
            target.max = 1.0;
        return isRead || isIncremental;
    }

private:
    CParamsMappingTable::PluginParamIndex& target;
};

// A row: "pCount" and its targets, or, stored earlier, one target of its own.
class CStoredRow : public virtual Serialization::ISerializable
{
public:
    explicit CStoredRow(std::vector<CParamsMappingTable::PluginParamIndex>& row) : row(row) {}

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        bool isWritten = stream.WriteInt32("pCount", static_cast<int32_t>(row.size()));
        char name[24];
        for (size_t index = 0; index < row.size(); ++index)
        {
            (void)std::snprintf(name, sizeof(name), "p%zu", index);
            isWritten = stream.WriteObject(name, CStoredTarget(row[index])) && isWritten;
        }
        return isWritten;
    }

    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        const bool isIncremental = stream.IsIncremental();
        if (!isIncremental)
        {
            // Read into a local target first, so the row is untouched when either index is missing
            // and the counted form is tried next.
            CParamsMappingTable::PluginParamIndex single;
            if (stream.ReadInt32("pluginPropIndex", single.pluginPropIndex) &&
                stream.ReadInt32("paramIndex", single.paramIndex))
            {
                (void)CStoredTarget::ReadTarget(stream, single);
                row.clear();
                // An index of -1 stands for "no target", so such a row is read successfully as an
                // empty one.
                if (single.pluginPropIndex != -1 && single.paramIndex != -1)
                    row.push_back(single);
                return true;
            }
        }
        // Starts from the present length, so an incremental stream without "pCount" keeps it. With
        // three targets and a stored count of 5, the row grows to five and p0 to p4 are read, the
        // first three over their present values.
        int32_t count = static_cast<int32_t>(row.size());
        bool isRead = stream.ReadInt32("pCount", count);
        // Tested before the resize, so a stored count cannot size the row beyond
        // kMaxEntriesPerRow.
        if (count < 0 || count > CParamsMappingTable::kMaxEntriesPerRow)
        {
            isRefused = true;
            return false;
        }
        row.resize(static_cast<size_t>(count));
        char name[24];
        for (size_t index = 0; index < row.size(); ++index)
        {
            (void)std::snprintf(name, sizeof(name), "p%zu", index);
            CStoredTarget target(row[index]);
            isRead = stream.ReadObject(name, target) && isRead;
        }
        // A lone target with -1 in either index again means an empty row, as in the single-target
        // form above.
        if (row.size() == 1 && (row[0].pluginPropIndex == -1 || row[0].paramIndex == -1))
            row.clear();
        return isRead || isIncremental;
    }

    // Set only for a count out of range. The false result alone could also mean a missing entry,
    // after which the caller may still try the earlier form.
    bool isRefused = false;

private:
    std::vector<CParamsMappingTable::PluginParamIndex>& row;
};

// The rows as "mCount" and "m0", "m1", ...
class CStoredRows : public virtual Serialization::ISerializable
{
public:
    explicit CStoredRows(std::vector<std::vector<CParamsMappingTable::PluginParamIndex>>& rows)
        : rows(rows)
    {
    }

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        bool isWritten = stream.WriteInt32("mCount", static_cast<int32_t>(rows.size()));
        char name[24];
        for (size_t index = 0; index < rows.size(); ++index)
        {
            (void)std::snprintf(name, sizeof(name), "m%zu", index);
            isWritten = stream.WriteObject(name, CStoredRow(rows[index])) && isWritten;
        }
        return isWritten;
    }

    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        int32_t count = static_cast<int32_t>(rows.size());
        bool isRead = stream.ReadInt32("mCount", count);
        if (count < 0 || count > CParamsMappingTable::kMaxRows)
        {
            isRefused = true;
            return false;
        }
        // A smaller count drops rows from the end, a larger one adds empty rows. This works on the
        // copy made by CParamsMappingTable::DeSerialize, so a later failure does not reach the
        // table itself.
        rows.resize(static_cast<size_t>(count));
        char name[24];
        for (size_t index = 0; index < rows.size(); ++index)
        {
            (void)std::snprintf(name, sizeof(name), "m%zu", index);
            CStoredRow row(rows[index]);
            isRead = stream.ReadObject(name, row) && isRead;
            // Hands the row's refusal up and stops at once, whereas a row that is merely missing
            // lets the loop go on and only clears isRead.
            if (row.isRefused)
            {
                isRefused = true;
                return false;
            }
        }
        return isRead || stream.IsIncremental();
    }

    bool isRefused = false;

private:
    std::vector<std::vector<CParamsMappingTable::PluginParamIndex>>& rows;
};

} // namespace

// Refuses negative indexes and infinite or NaN range ends. The order of the ends is not tested:
// min 1 with max 0 is a valid, reversed range.
bool CParamsMappingTable::IsValidEntry(const CParamsMappingTable::PluginParamIndex& entry) noexcept
{
    return entry.pluginPropIndex >= 0 && entry.paramIndex >= 0 && std::isfinite(entry.min) &&
           std::isfinite(entry.max);
}

// Rows below the new count keep their targets. Going from 8 to 5 drops rows 5, 6 and 7 with their
// targets; growing again brings them back empty.
bool CParamsMappingTable::SetRowsCount(int32_t count)
{
    if (count < 0 || count > kMaxRows)
        return false;
    rows.resize(static_cast<size_t>(count));
    return true;
}

// A row out of range counts as empty, and GetEntry relies on this: with a count of 0 no index
// passes its test, so it needs no row check of its own.
int32_t CParamsMappingTable::GetEntriesCount(int32_t row) const noexcept
{
    if (row < 0 || row >= GetRowsCount())
        return 0;
    return static_cast<int32_t>(rows[static_cast<size_t>(row)].size());
}

// The pointer leads into the row's own storage, so use it before the next change to the table;
// adding or removing entries or rows can invalidate it.
const CParamsMappingTable::PluginParamIndex*
CParamsMappingTable::GetEntry(int32_t row, int32_t index) const noexcept
{
    if (index < 0 || index >= GetEntriesCount(row))
        return nullptr;
    return &rows[static_cast<size_t>(row)][static_cast<size_t>(index)];
}

// Takes the entry with its own range and does not look for duplicates, unlike AddTarget.
bool CParamsMappingTable::AddEntry(int32_t row, const CParamsMappingTable::PluginParamIndex& entry)
{
    if (row < 0 || row >= GetRowsCount() || !IsValidEntry(entry) ||
        GetEntriesCount(row) >= kMaxEntriesPerRow)
        return false;
    rows[static_cast<size_t>(row)].push_back(entry);
    return true;
}

// The entries after the removed one move down by one index, so remove several by index from the
// highest to the lowest.
bool CParamsMappingTable::RemoveEntry(int32_t row, int32_t index)
{
    if (GetEntry(row, index) == nullptr)
        return false;
    auto& entries = rows[static_cast<size_t>(row)];
    entries.erase(entries.begin() + index);
    return true;
}

const void* CParamsMappingTable::GetInterface(const char* id) const
{
    return const_cast<CParamsMappingTable*>(this)->GetInterface(id);
}

void* CParamsMappingTable::GetInterface(const char* id)
{
    // Answers with the address of the concrete class, because IsEqual casts the untyped pointer
    // straight back to CParamsMappingTable.
    if (id != nullptr && Core::StringEquals(id, kClassId))
        return this;
    return Runtime::AnswerInterface<DataModel::Objects::IDynamicPropertyValue,
                                    Runtime::IDynamicObject>(*this, id);
}

// Adds a target over the full range 0 to 1. Only the two indexes decide whether it is present
// already, so a target with a narrower range blocks the addition and keeps its range.
bool CParamsMappingTable::AddTarget(int32_t row, int32_t slotIndex, int32_t paramIndex)
{
    if (row < 0 || row >= GetRowsCount())
        return false;
    auto& targets = rows[static_cast<size_t>(row)];
    const bool isPresent = std::any_of(targets.begin(), targets.end(),
                                       [&](const CParamsMappingTable::PluginParamIndex& target) {
                                           return target.pluginPropIndex == slotIndex &&
                                                  target.paramIndex == paramIndex;
                                       });
    if (isPresent || targets.size() >= static_cast<size_t>(kMaxEntriesPerRow))
        return false;
    targets.push_back({slotIndex, paramIndex, 0.0, 1.0});
    return true;
}

bool CParamsMappingTable::RemoveTarget(int32_t row, int32_t slotIndex, int32_t paramIndex)
{
    if (row < 0 || row >= GetRowsCount())
        return false;
    // Removes every match, whatever its range, including duplicates added through AddEntry; the
    // remaining targets keep their order.
    return std::erase_if(rows[static_cast<size_t>(row)],
                         [&](const CParamsMappingTable::PluginParamIndex& target) {
                             return target.pluginPropIndex == slotIndex &&
                                    target.paramIndex == paramIndex;
                         }) > 0;
}

// Clears one slot's targets from this row only. Targets of other slots keep their slot indexes;
// nothing is renumbered.
bool CParamsMappingTable::RemoveTargetsOfProperty(int32_t row, int32_t slotIndex)
{
    if (row < 0 || row >= GetRowsCount())
        return false;
    return std::erase_if(rows[static_cast<size_t>(row)],
                         [&](const CParamsMappingTable::PluginParamIndex& target)
                         { return target.pluginPropIndex == slotIndex; }) > 0;
}

bool CParamsMappingTable::Serialize(Serialization::IWriteDataStream& stream) const
{
    // CStoredRows holds a mutable reference because it also serves reading; its Serialize only
    // reads the rows, so the const table is not changed here.
    auto& stored =
        const_cast<std::vector<std::vector<CParamsMappingTable::PluginParamIndex>>&>(rows);
    (void)stream.WriteObject(kMapEntry, CStoredRows(stored));
    return true;
}

bool CParamsMappingTable::DeSerialize(Serialization::IReadDataStream& stream)
{
    // Reading starts from a copy of the present rows: an incremental stream changes just what it
    // contains, and a failed read leaves the table as it was.
    auto read = rows;
    CStoredRows stored(read);
    if (!stream.ReadObject(kMapEntry, stored))
    {
        // An out-of-range count ends the read here, without a try at the earlier form.
        if (stored.isRefused)
            return false;
        // A table stored in the earlier form, or none at all.
        if (DeSerializeRowBytes(stream))
            return true;
        // With neither form readable, an incremental stream counts as "no change" and succeeds,
        // while a full stream fails.
        return stream.IsIncremental();
    }
    rows = std::move(read);
    return true;
}

// Reads "row0" up to the stored count into a fresh table and swaps it in only when each row was
// valid. Nothing is merged with the present rows, even from an incremental stream.
bool CParamsMappingTable::DeSerializeRowBytes(Serialization::IReadDataStream& stream)
{
    int32_t count = 0;
    if (!stream.ReadInt32(kRowsCountEntry, count) || count < 0 || count > kMaxRows)
        return false;
    std::vector<std::vector<CParamsMappingTable::PluginParamIndex>> read(
        static_cast<size_t>(count));
    char name[24];
    for (int32_t row = 0; row < count; ++row)
    {
        FormatRowEntry(name, row);
        if (!ReadRow(stream, name, read[static_cast<size_t>(row)]))
            return false;
    }
    rows = std::move(read);
    return true;
}

// A value of another class is expected to answer null for this class id and so compares unequal.
// The order of rows and of the targets within a row counts.
bool CParamsMappingTable::IsEqual(const IDynamicPropertyValue& other) const
{
    const auto* table = static_cast<const CParamsMappingTable*>(other.GetInterface(kClassId));
    return table != nullptr && table->rows == rows;
}

} // namespace Mirren::Audio::PluginHost

MIRREN_REGISTER_CLASS(Mirren::Audio::PluginHost::CParamsMappingTable,
                      Mirren::DataModel::Objects::IDynamicPropertyValue);
