// Holder views of one named entry of a stream.
#include "Mirren/Serialization/DataStreamAttribute.h"

#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/Serialize.h"

#include <cassert>

namespace Mirren::Serialization
{

CReadDataStreamAttribute::CReadDataStreamAttribute(IReadDataStream* stream, const char* name)
    : stream(stream), name(name)
{
    // A precondition, checked only where asserts are enabled: the methods dereference the pointer
    // without testing it.
    assert(stream != nullptr);
}

bool CReadDataStreamAttribute::IsIncremental() const
{
    return stream->IsIncremental();
}

bool CReadDataStreamAttribute::ReadObject(IDeSerialize& object)
{
    // Without a name there is no nested object to open, so the object finds its entries at the
    // stream's own level. With the name "a" it would see only those inside the object stored under
    // "a".
    if (name.IsEmpty())
        return object.DeSerialize(*stream);
    return stream->ReadObject(name.c_str(), object);
}

bool CReadDataStreamAttribute::ReadBytes(void*& data, uint64_t& size)
{
    // Only ReadObject treats an empty name specially; here it is passed on as an ordinary entry
    // name.
    return stream->ReadBytes(name.c_str(), data, size);
}

bool CReadDataStreamAttribute::ReadBytes(void*& data, int32_t& size)
{
    // The type of size selects the stream's 32-bit overload, so the INT32_MAX limit is enforced
    // there.
    return stream->ReadBytes(name.c_str(), data, size);
}

bool CReadDataStreamAttribute::ReadString(char*& text)
{
    // The new[] array goes straight to the caller, who must release it; the holder keeps no
    // reference.
    return stream->ReadString(name.c_str(), text);
}

bool CReadDataStreamAttribute::ReadDouble(double& value)
{
    return stream->ReadDouble(name.c_str(), value);
}

bool CReadDataStreamAttribute::ReadFloat(float& value)
{
    return stream->ReadFloat(name.c_str(), value);
}

bool CReadDataStreamAttribute::ReadInt64(int64_t& value)
{
    return stream->ReadInt64(name.c_str(), value);
}

bool CReadDataStreamAttribute::ReadInt32(int32_t& value)
{
    return stream->ReadInt32(name.c_str(), value);
}

bool CReadDataStreamAttribute::ReadBool(bool& value)
{
    return stream->ReadBool(name.c_str(), value);
}

const Containers::IConstNamedAttributes* CReadDataStreamAttribute::GetAttributes() const
{
    return stream->GetAttributes();
}

CWriteDataStreamAttribute::CWriteDataStreamAttribute(IWriteDataStream* stream, const char* name)
    : stream(stream), name(name)
{
    assert(stream != nullptr);
}

bool CWriteDataStreamAttribute::WriteObject(const ISerialize& object)
{
    // Mirrors the read side: entries written without nesting must also be read back with an empty
    // name. They share the level of the stream's other entries, so an equal name replaces the
    // earlier one.
    if (name.IsEmpty())
        return object.Serialize(*stream);
    return stream->WriteObject(name.c_str(), object);
}

bool CWriteDataStreamAttribute::WriteBytes(const void* data, uint64_t size)
{
    return stream->WriteBytes(name.c_str(), data, size);
}

bool CWriteDataStreamAttribute::WriteString(const char* text)
{
    // Null needs no test here, since the stream's contract accepts it.
    return stream->WriteString(name.c_str(), text);
}

bool CWriteDataStreamAttribute::WriteDouble(const double& value)
{
    return stream->WriteDouble(name.c_str(), value);
}

bool CWriteDataStreamAttribute::WriteFloat(const float& value)
{
    return stream->WriteFloat(name.c_str(), value);
}

bool CWriteDataStreamAttribute::WriteInt64(const int64_t& value)
{
    return stream->WriteInt64(name.c_str(), value);
}

bool CWriteDataStreamAttribute::WriteInt32(const int32_t& value)
{
    return stream->WriteInt32(name.c_str(), value);
}

bool CWriteDataStreamAttribute::WriteBool(const bool& value)
{
    // As with the other writes, a second call replaces the first value, because the name stays the
    // same.
    return stream->WriteBool(name.c_str(), value);
}

} // namespace Mirren::Serialization
