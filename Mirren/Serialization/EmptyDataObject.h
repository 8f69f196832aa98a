// A stream without entries, through which a reader reads every entry of an object as absent:
// from a complete stream the object then fails, from an incremental one it keeps its values.
#pragma once

#include "Mirren/Serialization/DataStream.h"

namespace Mirren::Serialization
{

// Every read and write fails and changes nothing; only the attributes and the incremental flag
// given at construction are answered. Holds no state that changes, so any thread may use it.
class CEmptyDataObject : public virtual IReadWriteDataStream
{
public:
    // attributes is not owned.
    CEmptyDataObject(const Containers::IConstNamedAttributes* attributes,
                     bool isIncremental) noexcept
        : attributes(attributes), isIncremental(isIncremental)
    {
    }

    [[nodiscard]] bool IsIncremental() const override { return isIncremental; }
    [[nodiscard]] bool ReadObject(const char*, IDeSerialize&) override { return false; }
    [[nodiscard]] bool ReadBytes(const char*, void*&, uint64_t&) override { return false; }
    [[nodiscard]] bool ReadBytes(const char*, void*&, int32_t&) override { return false; }
    [[nodiscard]] bool ReadString(const char*, char*&) override { return false; }
    [[nodiscard]] bool ReadDouble(const char*, double&) override { return false; }
    [[nodiscard]] bool ReadFloat(const char*, float&) override { return false; }
    [[nodiscard]] bool ReadInt64(const char*, int64_t&) override { return false; }
    [[nodiscard]] bool ReadInt32(const char*, int32_t&) override { return false; }
    [[nodiscard]] bool ReadBool(const char*, bool&) override { return false; }
    [[nodiscard]] bool ReadBytesInto(const char*, void*, uint64_t&) override { return false; }
    [[nodiscard]] const Containers::IConstNamedAttributes* GetAttributes() const override
    {
        return attributes;
    }

    [[nodiscard]] bool WriteObject(const char*, const ISerialize&) override { return false; }
    [[nodiscard]] bool WriteBytes(const char*, const void*, uint64_t) override { return false; }
    [[nodiscard]] bool WriteString(const char*, const char*) override { return false; }
    [[nodiscard]] bool WriteDouble(const char*, const double&) override { return false; }
    [[nodiscard]] bool WriteFloat(const char*, const float&) override { return false; }
    [[nodiscard]] bool WriteInt64(const char*, const int64_t&) override { return false; }
    [[nodiscard]] bool WriteInt32(const char*, const int32_t&) override { return false; }
    [[nodiscard]] bool WriteBool(const char*, const bool&) override { return false; }

private:
    const Containers::IConstNamedAttributes* attributes;
    bool isIncremental;
};

} // namespace Mirren::Serialization
