// One named entry of a stream seen as a value holder: how a value serializer writes "its" value
// into the entry its caller chose, without knowing the name.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Serialization/DataHolder.h"

namespace Mirren::Serialization
{

class IReadDataStream;
class IWriteDataStream;

// Each read is the stream's read of the same kind under the stored name; IsIncremental and
// GetAttributes are the stream's. With an empty (or null) name the holder stands for the whole
// stream: ReadObject lets the object read itself from the stream directly. The stream is
// borrowed and must outlive the holder.
class CReadDataStreamAttribute : public virtual IReadDataHolder
{
public:
    CReadDataStreamAttribute(IReadDataStream* stream, const char* name);

    [[nodiscard]] bool IsIncremental() const override;
    [[nodiscard]] bool ReadObject(IDeSerialize& object) override;
    [[nodiscard]] bool ReadBytes(void*& data, uint64_t& size) override;
    [[nodiscard]] bool ReadBytes(void*& data, int32_t& size) override;
    [[nodiscard]] bool ReadString(char*& text) override;
    [[nodiscard]] bool ReadDouble(double& value) override;
    [[nodiscard]] bool ReadFloat(float& value) override;
    [[nodiscard]] bool ReadInt64(int64_t& value) override;
    [[nodiscard]] bool ReadInt32(int32_t& value) override;
    [[nodiscard]] bool ReadBool(bool& value) override;
    [[nodiscard]] const Containers::IConstNamedAttributes* GetAttributes() const override;

private:
    IReadDataStream* stream;
    Core::CCharString name;
};

// Each write is the stream's write of the same kind under the stored name. With an empty (or
// null) name WriteObject lets the object write itself into the stream directly. The stream is
// borrowed and must outlive the holder.
class CWriteDataStreamAttribute : public virtual IWriteDataHolder
{
public:
    CWriteDataStreamAttribute(IWriteDataStream* stream, const char* name);

    [[nodiscard]] bool WriteObject(const ISerialize& object) override;
    [[nodiscard]] bool WriteBytes(const void* data, uint64_t size) override;
    [[nodiscard]] bool WriteString(const char* text) override;
    [[nodiscard]] bool WriteDouble(const double& value) override;
    [[nodiscard]] bool WriteFloat(const float& value) override;
    [[nodiscard]] bool WriteInt64(const int64_t& value) override;
    [[nodiscard]] bool WriteInt32(const int32_t& value) override;
    [[nodiscard]] bool WriteBool(const bool& value) override;

private:
    IWriteDataStream* stream;
    Core::CCharString name;
};

} // namespace Mirren::Serialization
