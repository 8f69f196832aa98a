// One typed value of an undo snapshot: written once when the snapshot is taken, then only read
// and compared while snapshots share it.
#pragma once

#include "Mirren/Serialization/DataBufferType.h"

#include <cstdint>
#include <memory>

namespace Mirren::Containers
{
class IConstNamedAttributes;
}

namespace Mirren::Serialization
{

class CIncrementalMemDataObject;
class ISerialize;
class IDeSerialize;

// A value with the type codes and the strict rules of CDataBuffer: a read succeeds only for a
// value of exactly its type (and, for fixed-width types, of exactly the type's width) and
// leaves its output untouched otherwise; texts are stored with their NUL; texts and blocks are
// handed out as new[] copies. Every write frees the old content and stores the new one in fresh
// storage. An Object value owns its nested snapshot. Snapshots share values through
// std::shared_ptr, so a stored value is never written again. Not locked: one thread at a time.
class CIncrementalDataBuffer final
{
public:
    // A "None" value holding size zeroed bytes (the snapshots always pass 0). attributes is not
    // owned; the nested snapshots this value creates carry it.
    explicit CIncrementalDataBuffer(uint64_t size = 0,
                                    const Containers::IConstNamedAttributes* attributes = nullptr);
    CIncrementalDataBuffer(const CIncrementalDataBuffer&) = delete;
    CIncrementalDataBuffer& operator=(const CIncrementalDataBuffer&) = delete;
    ~CIncrementalDataBuffer();

    // Only for an Object value: the object reads itself from the nested snapshot.
    [[nodiscard]] bool ReadObject(IDeSerialize& object);
    // A copy of a Bytes block; an empty block gives null and size 0.
    [[nodiscard]] bool ReadBytes(void*& data, uint64_t& dataSize) const;
    // The same, refused for a block of more than INT32_MAX bytes.
    [[nodiscard]] bool ReadBytes(void*& data, int32_t& dataSize) const;
    // A copy of the text with its NUL; a text stored as null gives null.
    [[nodiscard]] bool ReadString(char*& text) const;
    [[nodiscard]] bool ReadDouble(double& value) const;
    [[nodiscard]] bool ReadFloat(float& value) const;
    [[nodiscard]] bool ReadInt64(int64_t& value) const;
    [[nodiscard]] bool ReadInt32(int32_t& value) const;
    [[nodiscard]] bool ReadBool(bool& value) const;
    // Copies a Bytes block into the caller's buffer of bufferSize bytes. A null buffer only
    // asks for the size; a buffer smaller than the block receives nothing, bufferSize is set
    // to the block size and the call fails.
    [[nodiscard]] bool ReadBytesInto(void* buffer, uint64_t& bufferSize) const;

    // Replaces the content with a new nested snapshot into which object writes itself. The
    // nested snapshot is written against reference's nested snapshot when reference holds an
    // Object value; isUnchanged then tells whether the object wrote exactly what that snapshot
    // holds (always false without such a reference). The value is an Object whatever the
    // result, which is the object's Serialize result.
    [[nodiscard]] bool WriteObject(const ISerialize& object,
                                   const CIncrementalDataBuffer* reference, bool& isUnchanged);
    // Fails, changing nothing, for null data with a non-zero size.
    [[nodiscard]] bool WriteBytes(const void* data, uint64_t dataSize);
    // A null text is stored as a String without data.
    [[nodiscard]] bool WriteString(const char* text);
    [[nodiscard]] bool WriteDouble(const double& value);
    [[nodiscard]] bool WriteFloat(const float& value);
    [[nodiscard]] bool WriteInt64(const int64_t& value);
    [[nodiscard]] bool WriteInt32(const int32_t& value);
    [[nodiscard]] bool WriteBool(const bool& value);

    // Same type code, length and payload bytes. Two Object values are equal only when they are
    // one and the same value, since each owns its nested snapshot.
    [[nodiscard]] bool Equals(const CIncrementalDataBuffer& other) const noexcept;
    // True when the value has that type (and width) and holds that value. A null block or text
    // equals a value without data; floating-point values are equal unless one is less than or
    // greater than the other, so 0.0 equals -0.0 and a NaN equals anything.
    [[nodiscard]] bool EqualsBytes(const void* data, uint64_t dataSize) const noexcept;
    [[nodiscard]] bool EqualsString(const char* text) const noexcept;
    [[nodiscard]] bool EqualsDouble(const double& value) const noexcept;
    [[nodiscard]] bool EqualsFloat(const float& value) const noexcept;
    [[nodiscard]] bool EqualsInt64(const int64_t& value) const noexcept;
    [[nodiscard]] bool EqualsInt32(const int32_t& value) const noexcept;
    [[nodiscard]] bool EqualsBool(const bool& value) const noexcept;

    [[nodiscard]] DataBufferType GetType() const noexcept { return type; }
    // The payload length in bytes: a text's length counts its NUL; 0 for an Object.
    [[nodiscard]] uint64_t GetSize() const noexcept { return size; }
    // The nested snapshot of an Object value, null for every other type.
    [[nodiscard]] const CIncrementalMemDataObject* GetObject() const noexcept
    {
        return nested.get();
    }
    [[nodiscard]] const Containers::IConstNamedAttributes* GetAttributes() const noexcept
    {
        return attributes;
    }

private:
    friend class CIncrementalMemDataObject;

    // Makes the value an Object holding snapshot: how a difference wraps a nested difference.
    void AdoptObject(std::unique_ptr<CIncrementalMemDataObject> snapshot) noexcept;
    // Frees the content and returns fresh storage of newSize bytes for a value of newType.
    uint8_t* Replace(DataBufferType newType, uint64_t newSize);
    [[nodiscard]] const uint8_t* GetFixedPayload(DataBufferType wanted) const noexcept;
    [[nodiscard]] uint8_t* CopyBlock() const;

    template<class T>
    bool WriteFixed(DataBufferType newType, T value);
    template<class T>
    bool ReadFixed(DataBufferType wanted, T& value) const;
    template<class T>
    bool EqualsFixed(DataBufferType wanted, T value) const noexcept;

    uint64_t size = 0;
    DataBufferType type = DataBufferType::None;
    std::unique_ptr<uint8_t[]> block;
    std::unique_ptr<CIncrementalMemDataObject> nested;
    const Containers::IConstNamedAttributes* attributes;
};

} // namespace Mirren::Serialization
