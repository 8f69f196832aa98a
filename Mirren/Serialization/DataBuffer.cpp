// One typed value: strict reads, writes that reuse storage, equality without conversion, and the
// serialized form ("type" and "value") through which a value travels into any other stream.
#include "Mirren/Serialization/DataBuffer.h"

#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/LittleEndian.h"
#include "Mirren/Serialization/MemDataObject.h"

namespace Mirren::Serialization
{
namespace
{

// The entries of the serialized form.
constexpr const char* kTypeEntry = "type";
constexpr const char* kValueEntry = "value";

} // namespace

// The attributes are kept for later: PrepareRecord hands them to the record it creates.
CDataBuffer::CDataBuffer(const Containers::IConstNamedAttributes* attributes) noexcept
    : attributes(attributes)
{
}

// Defaulted in this source file, where CMemDataObject is a complete type, as destroying the record
// requires.
CDataBuffer::~CDataBuffer() = default;

void CDataBuffer::Clear() noexcept
{
    record.reset();
    block.reset();
    type = DataBufferType::None;
    size = 0;
}

// Frees the record alone. Type, block and size stay as they are, so the type can still read Object
// with no record behind it; ReadObject then fails and PrepareRecord builds a new record.
void CDataBuffer::ReleaseObject() noexcept
{
    record.reset();
}

CMemDataObject& CDataBuffer::PrepareRecord()
{
    // An existing record is returned with its entries still in it, so the caller writes or reads
    // over the old content and does not start from an empty object.
    if (record != nullptr)
        return *record;
    // Built before Clear, so that if the construction throws, the buffer still holds its former
    // value. Clear must in turn come before the two assignments below, since it resets both the
    // record and the type.
    auto newRecord = std::make_unique<CMemDataObject>(attributes);
    Clear();
    record = std::move(newRecord);
    type = DataBufferType::Object;
    return *record;
}

bool CDataBuffer::ReadObject(IDeSerialize& object)
{
    // Only a held record can be read as an object; a plain value is not converted, and the object
    // is left untouched.
    if (record == nullptr)
        return false;
    return object.DeSerialize(*record);
}

// The plain reads and writes forward to TTypedValueBlock with the qualified name; without the
// qualification each would call itself without end.
bool CDataBuffer::ReadBytes(void*& data, uint64_t& dataSize)
{
    return TTypedValueBlock::ReadBytes(data, dataSize);
}

bool CDataBuffer::ReadBytes(void*& data, int32_t& dataSize)
{
    return TTypedValueBlock::ReadBytes(data, dataSize);
}

bool CDataBuffer::ReadString(char*& text)
{
    return TTypedValueBlock::ReadString(text);
}

bool CDataBuffer::ReadDouble(double& value)
{
    return TTypedValueBlock::ReadDouble(value);
}

bool CDataBuffer::ReadFloat(float& value)
{
    return TTypedValueBlock::ReadFloat(value);
}

bool CDataBuffer::ReadInt64(int64_t& value)
{
    return TTypedValueBlock::ReadInt64(value);
}

bool CDataBuffer::ReadInt32(int32_t& value)
{
    return TTypedValueBlock::ReadInt32(value);
}

bool CDataBuffer::ReadBool(bool& value)
{
    return TTypedValueBlock::ReadBool(value);
}

bool CDataBuffer::ReadBytesInto(void* buffer, uint64_t& bufferSize)
{
    return TTypedValueBlock::ReadBytesInto(buffer, bufferSize);
}

bool CDataBuffer::WriteObject(const ISerialize& object)
{
    // The buffer becomes an object before the object writes anything, so a plain value held until
    // now is gone even when Serialize returns false.
    return object.Serialize(PrepareRecord());
}

bool CDataBuffer::WriteBytes(const void* data, uint64_t dataSize)
{
    return TTypedValueBlock::WriteBytes(data, dataSize);
}

bool CDataBuffer::WriteString(const char* text)
{
    return TTypedValueBlock::WriteString(text);
}

bool CDataBuffer::WriteDouble(const double& value)
{
    return TTypedValueBlock::WriteDouble(value);
}

bool CDataBuffer::WriteFloat(const float& value)
{
    return TTypedValueBlock::WriteFloat(value);
}

bool CDataBuffer::WriteInt64(const int64_t& value)
{
    return TTypedValueBlock::WriteInt64(value);
}

bool CDataBuffer::WriteInt32(const int32_t& value)
{
    return TTypedValueBlock::WriteInt32(value);
}

bool CDataBuffer::WriteBool(const bool& value)
{
    return TTypedValueBlock::WriteBool(value);
}

bool CDataBuffer::EqualsBytes(const void* data, uint64_t dataSize) const noexcept
{
    // A null block stands for no data, so its size does not count.
    return TTypedValueBlock::EqualsBytes(data, data == nullptr ? 0 : dataSize);
}

bool CDataBuffer::WriteContent(IWriteDataStream& stream, const char* name) const
{
    switch (type)
    {
    case DataBufferType::String:
        // No size is passed, so the reader of this text relies on the terminating zero stored in
        // the block. Bytes, below, pass their size and need none.
        return stream.WriteString(name, reinterpret_cast<const char*>(block.get()));
    case DataBufferType::Bytes:
        return stream.WriteBytes(name, block.get(), size);
    default:
        return WriteFixedValue(stream, name);
    }
}

bool CDataBuffer::WriteFixedValue(IWriteDataStream& stream, const char* name) const
{
    // A null payload means there is no fixed-size value to write; the stream is not touched and
    // the caller gets false.
    const uint8_t* payload = GetFixedPayload(type);
    if (payload == nullptr)
        return false;
    switch (type)
    {
    case DataBufferType::Bool:
        // Any nonzero byte counts as true. The wider values are stored as little-endian bytes, so
        // the Int32 payload 05 01 00 00 is written as 261 on any host.
        return stream.WriteBool(name, payload[0] != 0);
    case DataBufferType::Int32:
        return stream.WriteInt32(name, LoadLittleEndian<int32_t>(payload));
    case DataBufferType::Float32:
        return stream.WriteFloat(name, LoadLittleEndian<float>(payload));
    case DataBufferType::Float64:
        return stream.WriteDouble(name, LoadLittleEndian<double>(payload));
    case DataBufferType::Int64:
        return stream.WriteInt64(name, LoadLittleEndian<int64_t>(payload));
    default:
        return false;
    }
}

bool CDataBuffer::WriteTo(IWriteDataStream& stream, const char* name) const
{
    // A value without content has nothing that a reader could take back.
    if (!HasContent())
        return false;
    // Only the bare value goes under name, without the "type" entry that Serialize adds; a reader
    // must already know which type to ask for.
    if (type == DataBufferType::Object)
        return stream.WriteObject(name, CMemDataObjectWriter(*record));
    return WriteContent(stream, name);
}

bool CDataBuffer::Serialize(IWriteDataStream& stream) const
{
    // The type goes out for an empty buffer too, and is then the only entry. An Int32 of 7 gives
    // its type name under "type" and 7 under "value". A failed type write does not stop the value
    // write, but makes the result false.
    const bool isTypeWritten = stream.WriteString(kTypeEntry, GetDataBufferTypeName(type));
    bool isValueWritten = true;
    if (type == DataBufferType::Object)
        isValueWritten = stream.WriteObject(kValueEntry, *record);
    else if (type != DataBufferType::None)
        isValueWritten = WriteContent(stream, kValueEntry);
    return isTypeWritten && isValueWritten;
}

bool CDataBuffer::DeSerialize(IReadDataStream& stream)
{
    char* typeName = nullptr;
    const bool hasTypeName = stream.ReadString(kTypeEntry, typeName);
    // The stream hands over an array that the caller must delete; owning it at once frees it on
    // every return below, and a null from a failed read does no harm.
    const std::unique_ptr<char[]> typeNameOwner(typeName);
    // Starting from the current type is what lets an incremental stream leave "type" out: the
    // switch below then reads "value" as the type already held.
    DataBufferType readType = type;
    const bool isKnownType = hasTypeName && FindDataBufferType(typeName, readType);
    // An incremental stream without a usable "type" goes on with the current type.
    if (!isKnownType && !stream.IsIncremental())
        return false;
    switch (readType)
    {
    case DataBufferType::None:
        Clear();
        return true;
    case DataBufferType::Object:
        // isKnownType goes along because it becomes the result for objects, strings and bytes:
        // without a usable "type" an incremental stream can still update the value, yet the answer
        // is false.
        return DeSerializeObject(stream, isKnownType);
    case DataBufferType::String:
    case DataBufferType::Bytes:
        return DeSerializeBlock(stream, readType, isKnownType);
    default:
        return DeSerializeFixed(stream, readType);
    }
}

bool CDataBuffer::DeSerializeObject(IReadDataStream& stream, bool isKnownType)
{
    // Must be noted before PrepareRecord runs, since the record is never null afterwards and a
    // reused one could not be told from a new one.
    const bool isReused = record != nullptr;
    if (stream.ReadObject(kValueEntry, PrepareRecord()))
        return isKnownType;
    // A failed incremental read keeps a record that was there before. A record created just for
    // this read is dropped, and so is either kind when the stream is not incremental.
    if (isReused && stream.IsIncremental())
        return isKnownType;
    Clear();
    return false;
}

bool CDataBuffer::DeSerializeBlock(IReadDataStream& stream, DataBufferType readType,
                                   bool isKnownType)
{
    bool isRead = false;
    if (readType == DataBufferType::String)
    {
        char* text = nullptr;
        isRead = stream.ReadString(kValueEntry, text);
        // Takes over the array that the stream allocated; WriteString runs while the owner still
        // holds it, and the array is freed when this branch ends.
        const std::unique_ptr<char[]> textOwner(text);
        if (isRead)
            static_cast<void>(WriteString(text));
    }
    else
    {
        void* data = nullptr;
        int32_t dataSize = 0;
        isRead = stream.ReadBytes(kValueEntry, data, dataSize);
        // Owned before the size is checked, so a rejected block is freed as well. The cast is
        // needed because an array cannot be deleted through a void pointer.
        const std::unique_ptr<uint8_t[]> dataOwner(static_cast<uint8_t*>(data));
        // A negative size from a foreign stream is a failed read, not a huge block.
        isRead = isRead && dataSize >= 0 && (data != nullptr || dataSize == 0);
        if (isRead)
            static_cast<void>(WriteBytes(data, static_cast<uint64_t>(dataSize)));
    }
    // A failed incremental read keeps the old value only if it already has the type read. If the
    // stream names String but has no usable "value", a buffer holding a string keeps it, while one
    // holding an Int32 is cleared.
    if (isRead || (stream.IsIncremental() && type == readType))
        return isKnownType;
    Clear();
    return false;
}

bool CDataBuffer::DeSerializeFixed(IReadDataStream& stream, DataBufferType readType)
{
    const bool isRead = ReadFixedFrom(stream, readType);
    // The same rule for keeping the old value as in DeSerializeBlock, but the result tells whether
    // a value was read and stored; a missing type name does not turn it into false.
    if (isRead || (stream.IsIncremental() && type == readType))
        return isRead;
    Clear();
    return false;
}

bool CDataBuffer::ReadFixedFrom(IReadDataStream& stream, DataBufferType readType)
{
    // Each case pairs the stream's read with the buffer's write of the same C++ type, so nothing
    // is converted on the way. A new fixed-size type needs a case here and one in WriteFixedValue,
    // or it is refused with false.
    switch (readType)
    {
    case DataBufferType::Bool:
        return ReadAndStore<bool>(stream, &IReadDataStream::ReadBool, &CDataBuffer::WriteBool);
    case DataBufferType::Int32:
        return ReadAndStore<int32_t>(stream, &IReadDataStream::ReadInt32, &CDataBuffer::WriteInt32);
    case DataBufferType::Float32:
        return ReadAndStore<float>(stream, &IReadDataStream::ReadFloat, &CDataBuffer::WriteFloat);
    case DataBufferType::Float64:
        return ReadAndStore<double>(stream, &IReadDataStream::ReadDouble,
                                    &CDataBuffer::WriteDouble);
    case DataBufferType::Int64:
        return ReadAndStore<int64_t>(stream, &IReadDataStream::ReadInt64, &CDataBuffer::WriteInt64);
    default:
        return false;
    }
}

template<class T>
bool CDataBuffer::ReadAndStore(IReadDataStream& stream,
                               bool (IReadDataStream::*read)(const char*, T&),
                               bool (CDataBuffer::*write)(const T&))
{
    // The value is read into a local first, so a failed read leaves the buffer as it was and
    // DeSerializeFixed can decide whether to keep or clear it.
    T value{};
    if (!(stream.*read)(kValueEntry, value))
        return false;
    return (this->*write)(value);
}

} // namespace Mirren::Serialization

// Creatable by id: a stored value names its class by this id. The plain values are registered
// next to it, each as its own interface.
MIRREN_REGISTER_CLASS(Mirren::Serialization::CDataBuffer, Mirren::Serialization::CDataBuffer);
// A plain type has no members to carry its ids, so they come from the TTypeIds specialisations.
// These lines stand outside the namespace because the macro makes an explicit instantiation, and
// each pair may be instantiated only once in the program.
MIRREN_REGISTER_CLASS(char, char);
MIRREN_REGISTER_CLASS(float, float);
MIRREN_REGISTER_CLASS(double, double);
