// The value of an undo snapshot: strict typed reads, writes into fresh storage, and the typed
// equality tests through which a new snapshot finds the values it can share.
#include "Mirren/Serialization/IncrementalDataBuffer.h"

#include "Mirren/Serialization/IncrementalMemDataObject.h"
#include "Mirren/Serialization/LittleEndian.h"
#include "Mirren/Serialization/Serialize.h"

#include <cstring>
#include <type_traits>

namespace Mirren::Serialization
{
namespace
{

// Floating-point values are equal unless ordered: 0.0 equals -0.0 and a NaN equals anything,
// so that a NaN saved twice does not make an undo step of its own.
template<class T>
[[nodiscard]] bool AreUnordered(T a, T b) noexcept
{
    return !(a < b) && !(a > b);
}

} // namespace

CIncrementalDataBuffer::CIncrementalDataBuffer(uint64_t size,
                                               const Containers::IConstNamedAttributes* attributes)
    : attributes(attributes)
{
    Replace(DataBufferType::None, size);
    if (size > 0)
        std::memset(block.get(), 0, size);
}

CIncrementalDataBuffer::~CIncrementalDataBuffer() = default;

uint8_t* CIncrementalDataBuffer::Replace(DataBufferType newType, uint64_t newSize)
{
    // Allocated before anything is released, so a failed allocation leaves the value whole.
    auto newBlock = newSize == 0 ? nullptr : std::make_unique_for_overwrite<uint8_t[]>(newSize);
    nested.reset();
    block = std::move(newBlock);
    type = newType;
    size = newSize;
    return block.get();
}

void CIncrementalDataBuffer::AdoptObject(
    std::unique_ptr<CIncrementalMemDataObject> snapshot) noexcept
{
    Replace(DataBufferType::Object, 0);
    nested = std::move(snapshot);
}

const uint8_t* CIncrementalDataBuffer::GetFixedPayload(DataBufferType wanted) const noexcept
{
    if (type != wanted || size != GetDataBufferTypeWidth(wanted) || block == nullptr)
        return nullptr;
    return block.get();
}

uint8_t* CIncrementalDataBuffer::CopyBlock() const
{
    if (size == 0)
        return nullptr;
    auto copy = std::make_unique_for_overwrite<uint8_t[]>(size);
    std::memcpy(copy.get(), block.get(), size);
    return copy.release();
}

template<class T>
bool CIncrementalDataBuffer::WriteFixed(DataBufferType newType, T value)
{
    StoreLittleEndian(value, Replace(newType, sizeof(T)));
    return true;
}

template<class T>
bool CIncrementalDataBuffer::ReadFixed(DataBufferType wanted, T& value) const
{
    const uint8_t* payload = GetFixedPayload(wanted);
    if (payload == nullptr)
        return false;
    value = LoadLittleEndian<T>(payload);
    return true;
}

template<class T>
bool CIncrementalDataBuffer::EqualsFixed(DataBufferType wanted, T value) const noexcept
{
    const uint8_t* payload = GetFixedPayload(wanted);
    if (payload == nullptr)
        return false;
    const T stored = LoadLittleEndian<T>(payload);
    if constexpr (std::is_floating_point_v<T>)
        return AreUnordered(stored, value);
    else
        return stored == value;
}

bool CIncrementalDataBuffer::ReadObject(IDeSerialize& object)
{
    if (nested == nullptr)
        return false;
    return object.DeSerialize(*nested);
}

bool CIncrementalDataBuffer::ReadBytes(void*& data, uint64_t& dataSize) const
{
    if (type != DataBufferType::Bytes)
        return false;
    data = CopyBlock();
    dataSize = size;
    return true;
}

bool CIncrementalDataBuffer::ReadBytes(void*& data, int32_t& dataSize) const
{
    // A larger block would come out with a negative or truncated size.
    if (type != DataBufferType::Bytes || size > static_cast<uint64_t>(INT32_MAX))
        return false;
    data = CopyBlock();
    dataSize = static_cast<int32_t>(size);
    return true;
}

bool CIncrementalDataBuffer::ReadString(char*& text) const
{
    if (type != DataBufferType::String)
        return false;
    text = reinterpret_cast<char*>(CopyBlock());
    return true;
}

bool CIncrementalDataBuffer::ReadDouble(double& value) const
{
    return ReadFixed(DataBufferType::Float64, value);
}

bool CIncrementalDataBuffer::ReadFloat(float& value) const
{
    return ReadFixed(DataBufferType::Float32, value);
}

bool CIncrementalDataBuffer::ReadInt64(int64_t& value) const
{
    return ReadFixed(DataBufferType::Int64, value);
}

bool CIncrementalDataBuffer::ReadInt32(int32_t& value) const
{
    return ReadFixed(DataBufferType::Int32, value);
}

bool CIncrementalDataBuffer::ReadBool(bool& value) const
{
    const uint8_t* payload = GetFixedPayload(DataBufferType::Bool);
    if (payload == nullptr)
        return false;
    value = payload[0] != 0;
    return true;
}

bool CIncrementalDataBuffer::ReadBytesInto(void* buffer, uint64_t& bufferSize) const
{
    if (type != DataBufferType::Bytes)
        return false;
    if (buffer == nullptr)
    {
        bufferSize = size;
        return true;
    }
    if (bufferSize < size)
    {
        bufferSize = size;
        return false;
    }
    if (size > 0)
        std::memcpy(buffer, block.get(), size);
    bufferSize = size;
    return true;
}

bool CIncrementalDataBuffer::WriteObject(const ISerialize& object,
                                         const CIncrementalDataBuffer* reference, bool& isUnchanged)
{
    CIncrementalMemDataObject* referenceSnapshot =
        reference == nullptr ? nullptr : reference->nested.get();
    auto snapshot =
        std::make_unique<CIncrementalMemDataObject>(referenceSnapshot, false, attributes);
    const bool isWritten = object.Serialize(*snapshot);
    isUnchanged = snapshot->IsUnchanged();
    // A nested snapshot is written once: it lets go of its reference now, because that
    // reference lives in another snapshot's value and may be freed before this one.
    snapshot->SetReference(nullptr);
    AdoptObject(std::move(snapshot));
    return isWritten;
}

bool CIncrementalDataBuffer::WriteBytes(const void* data, uint64_t dataSize)
{
    // A length without bytes behind it is a caller's fault; nothing is stored.
    if (data == nullptr && dataSize > 0)
        return false;
    uint8_t* storage = Replace(DataBufferType::Bytes, dataSize);
    if (dataSize > 0)
        std::memcpy(storage, data, dataSize);
    return true;
}

bool CIncrementalDataBuffer::WriteString(const char* text)
{
    if (text == nullptr)
    {
        Replace(DataBufferType::String, 0);
        return true;
    }
    const uint64_t bytesWithNul = std::strlen(text) + 1;
    std::memcpy(Replace(DataBufferType::String, bytesWithNul), text, bytesWithNul);
    return true;
}

bool CIncrementalDataBuffer::WriteDouble(const double& value)
{
    return WriteFixed(DataBufferType::Float64, value);
}

bool CIncrementalDataBuffer::WriteFloat(const float& value)
{
    return WriteFixed(DataBufferType::Float32, value);
}

bool CIncrementalDataBuffer::WriteInt64(const int64_t& value)
{
    return WriteFixed(DataBufferType::Int64, value);
}

bool CIncrementalDataBuffer::WriteInt32(const int32_t& value)
{
    return WriteFixed(DataBufferType::Int32, value);
}

bool CIncrementalDataBuffer::WriteBool(const bool& value)
{
    return WriteFixed(DataBufferType::Bool, static_cast<uint8_t>(value ? 1 : 0));
}

bool CIncrementalDataBuffer::Equals(const CIncrementalDataBuffer& other) const noexcept
{
    if (type == DataBufferType::Object || other.type == DataBufferType::Object)
        return this == &other;
    if (type != other.type || size != other.size)
        return false;
    return size == 0 || std::memcmp(block.get(), other.block.get(), size) == 0;
}

bool CIncrementalDataBuffer::EqualsBytes(const void* data, uint64_t dataSize) const noexcept
{
    if (type != DataBufferType::Bytes || size != dataSize)
        return false;
    if (size == 0)
        return true;
    return data != nullptr && std::memcmp(block.get(), data, size) == 0;
}

bool CIncrementalDataBuffer::EqualsString(const char* text) const noexcept
{
    if (type != DataBufferType::String)
        return false;
    if (text == nullptr)
        return size == 0;
    const uint64_t bytesWithNul = std::strlen(text) + 1;
    return size == bytesWithNul && std::memcmp(block.get(), text, size) == 0;
}

bool CIncrementalDataBuffer::EqualsDouble(const double& value) const noexcept
{
    return EqualsFixed(DataBufferType::Float64, value);
}

bool CIncrementalDataBuffer::EqualsFloat(const float& value) const noexcept
{
    return EqualsFixed(DataBufferType::Float32, value);
}

bool CIncrementalDataBuffer::EqualsInt64(const int64_t& value) const noexcept
{
    return EqualsFixed(DataBufferType::Int64, value);
}

bool CIncrementalDataBuffer::EqualsInt32(const int32_t& value) const noexcept
{
    return EqualsFixed(DataBufferType::Int32, value);
}

bool CIncrementalDataBuffer::EqualsBool(const bool& value) const noexcept
{
    const uint8_t* payload = GetFixedPayload(DataBufferType::Bool);
    return payload != nullptr && (payload[0] != 0) == value;
}

} // namespace Mirren::Serialization
