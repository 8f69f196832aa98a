// The parameter-mapping table value: editing, validation and its stored form.
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/LittleEndian.h"

#include <cmath>
#include <cstdio>

namespace Mirren::Audio::PluginHost
{

namespace
{

constexpr char kRowsCountEntry[] = "rowsCount";
constexpr uint64_t kEntryBytes = 2 * sizeof(int32_t) + 2 * sizeof(double);

void FormatRowEntry(char (&name)[24], int32_t row)
{
    (void)std::snprintf(name, sizeof(name), "row%d", static_cast<int>(row));
}

void StoreEntry(const CParamsMappingEntry& entry, uint8_t* out) noexcept
{
    Serialization::StoreLittleEndian(entry.slotIndex, out);
    Serialization::StoreLittleEndian(entry.paramIndex, out + 4);
    Serialization::StoreLittleEndian(entry.minimum, out + 8);
    Serialization::StoreLittleEndian(entry.maximum, out + 16);
}

[[nodiscard]] CParamsMappingEntry LoadEntry(const uint8_t* in) noexcept
{
    return {Serialization::LoadLittleEndian<int32_t>(in),
            Serialization::LoadLittleEndian<int32_t>(in + 4),
            Serialization::LoadLittleEndian<double>(in + 8),
            Serialization::LoadLittleEndian<double>(in + 16)};
}

// One stored row; false for anything that is not a valid row.
[[nodiscard]] bool ReadRow(Serialization::IReadDataStream& stream, const char* name,
                           std::vector<CParamsMappingEntry>& row)
{
    uint64_t size = 0;
    // The size is asked first: a stored row never sizes an allocation unchecked.
    if (!stream.ReadBytesInto(name, nullptr, size))
        return false;
    if (size % kEntryBytes != 0 ||
        size / kEntryBytes > static_cast<uint64_t>(CParamsMappingTable::kMaxEntriesPerRow))
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && !stream.ReadBytesInto(name, bytes.data(), size))
        return false;
    row.resize(static_cast<size_t>(size / kEntryBytes));
    for (size_t index = 0; index < row.size(); ++index)
    {
        row[index] = LoadEntry(bytes.data() + index * kEntryBytes);
        if (!CParamsMappingTable::IsValidEntry(row[index]))
            return false;
    }
    return true;
}

} // namespace

bool CParamsMappingTable::IsValidEntry(const CParamsMappingEntry& entry) noexcept
{
    return entry.slotIndex >= 0 && entry.paramIndex >= 0 && std::isfinite(entry.minimum) &&
           std::isfinite(entry.maximum);
}

bool CParamsMappingTable::SetRowsCount(int32_t count)
{
    if (count < 0 || count > kMaxRows)
        return false;
    rows.resize(static_cast<size_t>(count));
    return true;
}

int32_t CParamsMappingTable::GetEntriesCount(int32_t row) const noexcept
{
    if (row < 0 || row >= GetRowsCount())
        return 0;
    return static_cast<int32_t>(rows[static_cast<size_t>(row)].size());
}

const CParamsMappingEntry* CParamsMappingTable::GetEntry(int32_t row, int32_t index) const noexcept
{
    if (index < 0 || index >= GetEntriesCount(row))
        return nullptr;
    return &rows[static_cast<size_t>(row)][static_cast<size_t>(index)];
}

bool CParamsMappingTable::AddEntry(int32_t row, const CParamsMappingEntry& entry)
{
    if (row < 0 || row >= GetRowsCount() || !IsValidEntry(entry) ||
        GetEntriesCount(row) >= kMaxEntriesPerRow)
        return false;
    rows[static_cast<size_t>(row)].push_back(entry);
    return true;
}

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
    if (id != nullptr && Core::StringEquals(id, kClassId))
        return this;
    return Runtime::AnswerInterface<DataModel::Objects::IDynamicPropertyValue,
                                    Runtime::IDynamicObject>(*this, id);
}

bool CParamsMappingTable::Serialize(Serialization::IWriteDataStream& stream) const
{
    if (!stream.WriteInt32(kRowsCountEntry, GetRowsCount()))
        return false;
    char name[24];
    std::vector<uint8_t> bytes;
    for (int32_t row = 0; row < GetRowsCount(); ++row)
    {
        const auto& entries = rows[static_cast<size_t>(row)];
        bytes.assign(entries.size() * kEntryBytes, 0);
        for (size_t index = 0; index < entries.size(); ++index)
            StoreEntry(entries[index], bytes.data() + index * kEntryBytes);
        FormatRowEntry(name, row);
        if (!stream.WriteBytes(name, bytes.data(), bytes.size()))
            return false;
    }
    return true;
}

bool CParamsMappingTable::DeSerialize(Serialization::IReadDataStream& stream)
{
    int32_t count = 0;
    if (!stream.ReadInt32(kRowsCountEntry, count) || count < 0 || count > kMaxRows)
        return false;
    std::vector<std::vector<CParamsMappingEntry>> read(static_cast<size_t>(count));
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

bool CParamsMappingTable::IsEqual(const IDynamicPropertyValue& other) const
{
    const auto* table = static_cast<const CParamsMappingTable*>(other.GetInterface(kClassId));
    return table != nullptr && table->rows == rows;
}

} // namespace Mirren::Audio::PluginHost

MIRREN_REGISTER_CLASS(Mirren::Audio::PluginHost::CParamsMappingTable,
                      Mirren::DataModel::Objects::IDynamicPropertyValue);
