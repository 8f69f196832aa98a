// One value seen without a name: the reads and writes of a data stream applied to a single
// entry, so that a value serializer can write "its" value without knowing where it goes.
#pragma once

#include <cstdint>

namespace Mirren::Containers
{
class IConstNamedAttributes;
}

namespace Mirren::Serialization
{

class ISerialize;
class IDeSerialize;

// The reads of IReadDataStream on one value, with the same rules: a read of a missing value or
// of another type fails and leaves its output untouched; texts and blocks are new[] copies.
class IReadDataHolder
{
public:
    [[nodiscard]] virtual bool IsIncremental() const = 0;
    [[nodiscard]] virtual bool ReadObject(IDeSerialize& object) = 0;
    [[nodiscard]] virtual bool ReadBytes(void*& data, uint64_t& size) = 0;
    [[nodiscard]] virtual bool ReadBytes(void*& data, int32_t& size) = 0;
    [[nodiscard]] virtual bool ReadString(char*& text) = 0;
    [[nodiscard]] virtual bool ReadDouble(double& value) = 0;
    [[nodiscard]] virtual bool ReadFloat(float& value) = 0;
    [[nodiscard]] virtual bool ReadInt64(int64_t& value) = 0;
    [[nodiscard]] virtual bool ReadInt32(int32_t& value) = 0;
    [[nodiscard]] virtual bool ReadBool(bool& value) = 0;
    [[nodiscard]] virtual const Containers::IConstNamedAttributes* GetAttributes() const = 0;
    virtual ~IReadDataHolder() {}
};

// The writes of IWriteDataStream on one value; a write replaces the value.
class IWriteDataHolder
{
public:
    [[nodiscard]] virtual bool WriteObject(const ISerialize& object) = 0;
    [[nodiscard]] virtual bool WriteBytes(const void* data, uint64_t size) = 0;
    [[nodiscard]] virtual bool WriteString(const char* text) = 0;
    [[nodiscard]] virtual bool WriteDouble(const double& value) = 0;
    [[nodiscard]] virtual bool WriteFloat(const float& value) = 0;
    [[nodiscard]] virtual bool WriteInt64(const int64_t& value) = 0;
    [[nodiscard]] virtual bool WriteInt32(const int32_t& value) = 0;
    [[nodiscard]] virtual bool WriteBool(const bool& value) = 0;
    virtual ~IWriteDataHolder() {}
};

class IReadWriteDataHolder : public virtual IReadDataHolder, public virtual IWriteDataHolder
{
public:
    virtual ~IReadWriteDataHolder() {}
};

} // namespace Mirren::Serialization
