// A lookup table as a nested object of four named entries: its range, its sample count and its
// samples as one block of little-endian IEEE 754 values. Stored tables are outside input.
#pragma once

#include "Mirren/Core/LookupTable.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/Serialize.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace Mirren::Serialization
{

// Entry names of a stored table; stored data depends on them.
inline constexpr char kLookupTableMinEntry[] = "min";
inline constexpr char kLookupTableMaxEntry[] = "max";
inline constexpr char kLookupTableCountEntry[] = "valuesCount";
inline constexpr char kLookupTableValuesEntry[] = "values";

// The most samples a stored table may claim: 4 Mi samples (32 MiB of doubles) is far above the
// few thousand samples of any curve the effects publish, and keeps a corrupt count from sizing
// a huge allocation.
inline constexpr int32_t kMaxStoredLookupTableCount = 1 << 22;

namespace Detail
{

[[nodiscard]] inline bool WriteTableBound(IWriteDataStream& stream, const char* name, float value)
{
    return stream.WriteFloat(name, value);
}

[[nodiscard]] inline bool WriteTableBound(IWriteDataStream& stream, const char* name, double value)
{
    return stream.WriteDouble(name, value);
}

[[nodiscard]] inline bool ReadTableBound(IReadDataStream& stream, const char* name, float& value)
{
    return stream.ReadFloat(name, value);
}

[[nodiscard]] inline bool ReadTableBound(IReadDataStream& stream, const char* name, double& value)
{
    return stream.ReadDouble(name, value);
}

// Reads one bound preset to current; a missing entry keeps current in an incremental stream and
// gives 0 in a complete one. Returns whether the entry was read.
template<class T>
[[nodiscard]] bool ReadTableBoundOrDefault(IReadDataStream& stream, const char* name, T current,
                                           T& value)
{
    value = current;
    if (ReadTableBound(stream, name, value))
        return true;
    if (!stream.IsIncremental())
        value = T(0);
    return false;
}

} // namespace Detail

// Writes one table; built on the stack by the table's owner and handed to WriteObject.
template<class Table>
class TLookupTableSerializer : public virtual ISerialize
{
public:
    explicit TLookupTableSerializer(const Table& table) noexcept : table(table) {}

    // Attempts all four entries; true only when every write succeeded. The samples are written
    // without the guards, which the reader rebuilds from the end samples.
    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        using T = typename Table::ValueType;
        static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
        const int32_t count = table.GetCount();
        bool isWritten = Detail::WriteTableBound(stream, kLookupTableMinEntry, table.GetMin());
        isWritten &= Detail::WriteTableBound(stream, kLookupTableMaxEntry, table.GetMax());
        isWritten &= stream.WriteInt32(kLookupTableCountEntry, count);
        isWritten &= stream.WriteBytes(kLookupTableValuesEntry, table.GetSamples(),
                                       static_cast<uint64_t>(count) * sizeof(T));
        return isWritten;
    }

private:
    const Table& table;
};

// Reads one table; built on the stack by the table's owner and handed to ReadObject.
template<class Table>
class TLookupTableDeSerializer : public virtual IDeSerialize
{
public:
    explicit TLookupTableDeSerializer(Table& table) noexcept : table(table) {}

    // Missing entries keep the table's values in an incremental stream and reset them to 0 in a
    // complete one (so an empty object gives an empty table on [0, 0] and false). True when "min",
    // "max" and "values" were read or the stream is incremental. A corrupt record fails whatever
    // the stream: a count below 0 or above kMaxStoredLookupTableCount (the table is then left
    // empty, nothing is allocated for it), or a "values" block whose size is not count samples
    // (the table then has count zero-filled or kept samples, as SetCount leaves them).
    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        using T = typename Table::ValueType;
        T min = T(0);
        T max = T(0);
        const bool hasMin =
            Detail::ReadTableBoundOrDefault(stream, kLookupTableMinEntry, table.GetMin(), min);
        table.SetMin(min);
        const bool hasMax =
            Detail::ReadTableBoundOrDefault(stream, kLookupTableMaxEntry, table.GetMax(), max);
        table.SetMax(max);
        int32_t count = table.GetCount();
        if (!stream.ReadInt32(kLookupTableCountEntry, count) && !stream.IsIncremental())
            count = 0;
        if (count < 0 || count > kMaxStoredLookupTableCount)
        {
            table.SetCount(0);
            return false;
        }
        table.SetCount(count);
        void* buffer = nullptr;
        uint64_t size = 0;
        const bool hasValues = stream.ReadBytes(kLookupTableValuesEntry, buffer, size);
        const std::unique_ptr<uint8_t[]> bufferOwner(static_cast<uint8_t*>(buffer));
        const bool isSizeRight = size == static_cast<uint64_t>(count) * sizeof(T);
        if (hasValues && isSizeRight)
            TakeSamples(bufferOwner.get(), count);
        if (hasValues && !isSizeRight)
            return false;
        return (hasMin && hasMax && hasValues) || stream.IsIncremental();
    }

private:
    // The block's bytes carry no alignment promise, so they are copied rather than read as T.
    void TakeSamples(const uint8_t* bytes, int32_t count)
    {
        if (count > 0)
            std::memcpy(table.GetSamples(), bytes,
                        static_cast<std::size_t>(count) * sizeof(typename Table::ValueType));
        table.CopyEndSamplesIntoGuards();
    }

    Table& table;
};

} // namespace Mirren::Serialization
