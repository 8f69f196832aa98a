// Strict typed reads, writes and equality on the payload of a value, shared by the record's
// values and the snapshots' values so that both store and compare a payload the same way.
#include "Mirren/Serialization/TypedValueBlock.h"

#include "Mirren/Serialization/DataBuffer.h"
#include "Mirren/Serialization/IncrementalDataBuffer.h"
#include "Mirren/Serialization/LittleEndian.h"

#include <cstring>
#include <type_traits>

namespace Mirren::Serialization
{
namespace
{

// Floating-point values are equal unless ordered: 0.0 equals -0.0 and a NaN equals anything,
// so that a NaN written and read back, or saved twice into the undo history, still counts as
// unchanged.
template<class T>
[[nodiscard]] bool AreUnordered(T a, T b) noexcept
{
    // A comparison with a NaN is false either way round, so both negations hold and the result is
    // true; == would make a NaN differ from itself. 1.0 against 2.0 gives false.
    return !(a < b) && !(a > b);
}

} // namespace

// Every write goes through here: it makes room for newSize bytes, sets type and size, and leaves
// the bytes for the caller to fill, since a new block is uninitialised. The result is null when a
// new size of 0 is prepared, so callers must not copy into it then.
template<class TOwner>
uint8_t* TTypedValueBlock<TOwner>::PrepareBlock(DataBufferType newType, uint64_t newSize)
{
    auto& owner = static_cast<TOwner&>(*this);
    // Storage is kept only for an owner that allows it, when type and size match and no object is
    // held: an Int32 written over an Int32 keeps its 4 bytes, while a String of another length
    // gets a new block.
    const bool canReuse = TOwner::kReusesStorage && type == newType && size == newSize &&
                          owner.GetObject() == nullptr;
    if (!canReuse)
    {
        // Allocated before anything is released, so a failed allocation leaves the value whole.
        auto newBlock = newSize == 0 ? nullptr : std::make_unique_for_overwrite<uint8_t[]>(newSize);
        // At this call type, size and block still describe the old value.
        owner.ReleaseObject();
        block = std::move(newBlock);
    }
    type = newType;
    size = newSize;
    return block.get();
}

// The gate of all fixed-width reads and comparisons. The type must match exactly, with no
// conversion between Int32 and Int64 or Float32 and Float64, and the size must be the type's
// width, so that the load that follows stays inside the block.
template<class TOwner>
const uint8_t* TTypedValueBlock<TOwner>::GetFixedPayload(DataBufferType wanted) const noexcept
{
    if (type != wanted || size != GetDataBufferTypeWidth(wanted) || block == nullptr)
        return nullptr;
    return block.get();
}

// The array comes from new[] and passes to the caller, who must release it with delete[]; an empty
// block gives null.
template<class TOwner>
uint8_t* TTypedValueBlock<TOwner>::CopyBlock() const
{
    if (size == 0)
        return nullptr;
    auto copy = std::make_unique_for_overwrite<uint8_t[]>(size);
    std::memcpy(copy.get(), block.get(), size);
    return copy.release();
}

// The width of T must equal GetDataBufferTypeWidth(newType), or GetFixedPayload refuses the value
// when it is read back.
template<class TOwner>
template<class T>
bool TTypedValueBlock<TOwner>::WriteFixed(DataBufferType newType, T value)
{
    StoreLittleEndian(value, PrepareBlock(newType, sizeof(T)));
    return true;
}

// On a type or width mismatch value keeps what the caller put there.
template<class TOwner>
template<class T>
bool TTypedValueBlock<TOwner>::ReadFixed(DataBufferType wanted, T& value) const
{
    const uint8_t* payload = GetFixedPayload(wanted);
    if (payload == nullptr)
        return false;
    value = LoadLittleEndian<T>(payload);
    return true;
}

template<class TOwner>
template<class T>
bool TTypedValueBlock<TOwner>::EqualsFixed(DataBufferType wanted, T value) const noexcept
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

template<class TOwner>
bool TTypedValueBlock<TOwner>::ReadBytes(void*& data, uint64_t& dataSize) const
{
    if (type != DataBufferType::Bytes)
        return false;
    data = CopyBlock();
    dataSize = size;
    return true;
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::ReadBytes(void*& data, int32_t& dataSize) const
{
    // A larger block would come out with a negative or truncated size.
    if (type != DataBufferType::Bytes || size > static_cast<uint64_t>(INT32_MAX))
        return false;
    data = CopyBlock();
    dataSize = static_cast<int32_t>(size);
    return true;
}

// The stored size counts the terminator, so the copy is a complete C string. Size 0 is the stored
// form of a null text and comes back as null with success; an empty text has size 1.
template<class TOwner>
bool TTypedValueBlock<TOwner>::ReadString(char*& text) const
{
    if (type != DataBufferType::String)
        return false;
    if (size == 0)
    {
        text = nullptr;
        return true;
    }
    auto copy = std::make_unique_for_overwrite<char[]>(size);
    std::memcpy(copy.get(), block.get(), size);
    text = copy.release();
    return true;
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::ReadDouble(double& value) const
{
    return ReadFixed(DataBufferType::Float64, value);
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::ReadFloat(float& value) const
{
    return ReadFixed(DataBufferType::Float32, value);
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::ReadInt64(int64_t& value) const
{
    return ReadFixed(DataBufferType::Int64, value);
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::ReadInt32(int32_t& value) const
{
    return ReadFixed(DataBufferType::Int32, value);
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::ReadBool(bool& value) const
{
    const uint8_t* payload = GetFixedPayload(DataBufferType::Bool);
    if (payload == nullptr)
        return false;
    // Any non-zero byte reads as true; EqualsBool applies the same rule.
    value = payload[0] != 0;
    return true;
}

// Copies into the caller's memory, with bufferSize as capacity on entry and as the block's size on
// return. A null buffer only asks for the size. With 10 bytes stored, a capacity of 4 fails,
// copies nothing and sets bufferSize to 10, so the caller can retry. A value of another type fails
// with bufferSize unchanged.
template<class TOwner>
bool TTypedValueBlock<TOwner>::ReadBytesInto(void* buffer, uint64_t& bufferSize) const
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
    // An empty block may be a null pointer, which memcpy must not be given even for 0 bytes.
    if (size > 0)
        std::memcpy(buffer, block.get(), size);
    bufferSize = size;
    return true;
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::WriteBytes(const void* data, uint64_t dataSize)
{
    // A length without bytes behind it is a caller's fault; nothing is stored.
    if (data == nullptr && dataSize > 0)
        return false;
    uint8_t* storage = PrepareBlock(DataBufferType::Bytes, dataSize);
    if (dataSize > 0)
        std::memcpy(storage, data, dataSize);
    return true;
}

// Null is stored with size 0 and "" as its single terminator byte, which keeps the two apart for
// ReadString and EqualsString. "ab" takes 3 bytes.
template<class TOwner>
bool TTypedValueBlock<TOwner>::WriteString(const char* text)
{
    if (text == nullptr)
    {
        PrepareBlock(DataBufferType::String, 0);
        return true;
    }
    const uint64_t bytesWithNul = std::strlen(text) + 1;
    std::memcpy(PrepareBlock(DataBufferType::String, bytesWithNul), text, bytesWithNul);
    return true;
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::WriteDouble(const double& value)
{
    return WriteFixed(DataBufferType::Float64, value);
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::WriteFloat(const float& value)
{
    return WriteFixed(DataBufferType::Float32, value);
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::WriteInt64(const int64_t& value)
{
    return WriteFixed(DataBufferType::Int64, value);
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::WriteInt32(const int32_t& value)
{
    return WriteFixed(DataBufferType::Int32, value);
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::WriteBool(const bool& value)
{
    // Stored as one uint8_t of 0 or 1, so the payload does not depend on the platform's size of
    // bool.
    return WriteFixed(DataBufferType::Bool, static_cast<uint8_t>(value ? 1 : 0));
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::EqualsBytes(const void* data, uint64_t dataSize) const noexcept
{
    if (type != DataBufferType::Bytes || size != dataSize)
        return false;
    // Two empty blocks are equal whatever data is, null included; this also keeps null pointers
    // away from memcmp.
    if (size == 0)
        return true;
    return data != nullptr && std::memcmp(block.get(), data, size) == 0;
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::EqualsString(const char* text) const noexcept
{
    if (type != DataBufferType::String)
        return false;
    if (text == nullptr)
        return size == 0;
    const uint64_t bytesWithNul = std::strlen(text) + 1;
    // Sizes are compared first, so memcmp stays within both texts: "ab" (3 bytes) against "abc" (4
    // bytes) fails without touching the block.
    return size == bytesWithNul && std::memcmp(block.get(), text, size) == 0;
}

// Goes through AreUnordered, so 0.0 matches a stored -0.0. A Float32 holding the same number is
// not equal, because the type differs.
template<class TOwner>
bool TTypedValueBlock<TOwner>::EqualsDouble(const double& value) const noexcept
{
    return EqualsFixed(DataBufferType::Float64, value);
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::EqualsFloat(const float& value) const noexcept
{
    return EqualsFixed(DataBufferType::Float32, value);
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::EqualsInt64(const int64_t& value) const noexcept
{
    return EqualsFixed(DataBufferType::Int64, value);
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::EqualsInt32(const int32_t& value) const noexcept
{
    return EqualsFixed(DataBufferType::Int32, value);
}

template<class TOwner>
bool TTypedValueBlock<TOwner>::EqualsBool(const bool& value) const noexcept
{
    const uint8_t* payload = GetFixedPayload(DataBufferType::Bool);
    return payload != nullptr && (payload[0] != 0) == value;
}

// The two owners: the values of a memory record and the values of an undo snapshot.
template class TTypedValueBlock<CDataBuffer>;
// The member templates are defined in this file, so a further owner needs its own instantiation
// here. It must also supply kReusesStorage, GetObject and ReleaseObject, which PrepareBlock uses,
// and be a complete type for the static_cast.
template class TTypedValueBlock<CIncrementalDataBuffer>;

} // namespace Mirren::Serialization
