// A vector of records as entries of a stream: "<item>Count" and one object entry per record
// named "<item>0", "<item>1", ...; read back into a vector whose size its owner has fixed.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/Serialization/StdContainerSerializer.h"

#include <cstddef>
#include <cstdint>

namespace Mirren::Serialization
{

// Vector: GetCount() and operator[](int) giving records that are ISerialize. True only when the
// count and every record were written.
template<class Vector>
class TVectorSerializer : public virtual ISerialize
{
public:
    // records and itemName are borrowed and must outlive the serializer.
    TVectorSerializer(const Vector& records, const char* itemName) noexcept
        : records(records), itemName(itemName)
    {
    }

    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        Core::CCharString name;
        FormatContainerCountName(itemName, name);
        const int32_t count = records.GetCount();
        bool isComplete = stream.WriteInt32(name.c_str(), count);
        for (int32_t index = 0; index < count; ++index)
        {
            FormatContainerItemName(itemName, static_cast<size_t>(index), name);
            isComplete = stream.WriteObject(name.c_str(), records[index]) && isComplete;
        }
        return isComplete;
    }

private:
    const Vector& records;
    const char* itemName;
};

// Reads record i of the vector from "<item>i" for every record the vector has: the stored count
// is never read, so a stream can neither grow nor shrink the vector; entries beyond it are
// ignored, records beyond the stream's keep their values. True when every record was read, or
// the stream is incremental.
template<class Vector>
class TVectorDeSerializer : public virtual IDeSerialize
{
public:
    TVectorDeSerializer(Vector& records, const char* itemName) noexcept
        : records(records), itemName(itemName)
    {
    }

    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        Core::CCharString name;
        bool isComplete = true;
        const int32_t count = records.GetCount();
        for (int32_t index = 0; index < count; ++index)
        {
            FormatContainerItemName(itemName, static_cast<size_t>(index), name);
            isComplete = stream.ReadObject(name.c_str(), records[index]) && isComplete;
        }
        return isComplete || stream.IsIncremental();
    }

private:
    Vector& records;
    const char* itemName;
};

} // namespace Mirren::Serialization
