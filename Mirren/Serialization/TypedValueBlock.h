// The typed payload that a record's value and a snapshot's value share: a type code and its
// bytes, with the strict reads, the writes and the equality tests that work on them alone.
#pragma once

#include "Mirren/Serialization/DataBufferType.h"

#include <cstdint>
#include <memory>

namespace Mirren::Serialization
{

// The payload of a value whose Object content (a nested record or snapshot) its owner TOwner
// keeps. Reads are strict: a read succeeds only for a value of exactly its type (and, for
// fixed-width types, of exactly the type's width) and leaves its output untouched otherwise;
// there is no conversion. Texts are stored with their NUL; texts and blocks are handed out as
// new[] copies. Fixed-width values are stored little-endian.
//
// TOwner provides, to this class:
// - `static constexpr bool kReusesStorage`: whether a write of the same type and length keeps
//   the storage it has, or always stores into fresh storage;
// - `GetObject()`: its Object content, null when it has none;
// - `void ReleaseObject() noexcept`: drops its Object content, called when a write replaces it.
// The member functions are instantiated in TypedValueBlock.cpp for the owners there.
template<class TOwner>
class TTypedValueBlock
{
public:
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

    // Each write replaces the content, the owner's Object content included. Fails, changing
    // nothing, for null data with a non-zero size.
    [[nodiscard]] bool WriteBytes(const void* data, uint64_t dataSize);
    // A null text is stored as a String without data.
    [[nodiscard]] bool WriteString(const char* text);
    [[nodiscard]] bool WriteDouble(const double& value);
    [[nodiscard]] bool WriteFloat(const float& value);
    [[nodiscard]] bool WriteInt64(const int64_t& value);
    [[nodiscard]] bool WriteInt32(const int32_t& value);
    [[nodiscard]] bool WriteBool(const bool& value);

    // True when the value has that type (and width) and holds that value. A null text equals
    // a String without data; a null block with size 0 equals an empty Bytes block.
    // Floating-point values are equal unless one is less than or greater than the other, so
    // 0.0 equals -0.0 and a NaN equals anything.
    [[nodiscard]] bool EqualsBytes(const void* data, uint64_t dataSize) const noexcept;
    [[nodiscard]] bool EqualsString(const char* text) const noexcept;
    [[nodiscard]] bool EqualsDouble(const double& value) const noexcept;
    [[nodiscard]] bool EqualsFloat(const float& value) const noexcept;
    [[nodiscard]] bool EqualsInt64(const int64_t& value) const noexcept;
    [[nodiscard]] bool EqualsInt32(const int32_t& value) const noexcept;
    [[nodiscard]] bool EqualsBool(const bool& value) const noexcept;

    [[nodiscard]] DataBufferType GetType() const noexcept { return type; }
    // The payload length in bytes: a text's length counts its NUL; 0 for an Object. A "None"
    // value holds only the zeroed bytes its owner may have made it with.
    [[nodiscard]] uint64_t GetSize() const noexcept { return size; }

protected:
    TTypedValueBlock() = default;
    TTypedValueBlock(const TTypedValueBlock&) = delete;
    TTypedValueBlock& operator=(const TTypedValueBlock&) = delete;
    ~TTypedValueBlock() = default;

    // Makes the value hold newSize bytes of type newType, releasing the owner's Object
    // content, and returns the storage to fill.
    uint8_t* PrepareBlock(DataBufferType newType, uint64_t newSize);
    // The payload of a fixed-width type, or null when the value is not of that type and width.
    [[nodiscard]] const uint8_t* GetFixedPayload(DataBufferType wanted) const noexcept;
    // A new[] copy of the block, null when it is empty.
    [[nodiscard]] uint8_t* CopyBlock() const;

    uint64_t size = 0;
    DataBufferType type = DataBufferType::None;
    std::unique_ptr<uint8_t[]> block;

private:
    template<class T>
    bool WriteFixed(DataBufferType newType, T value);
    template<class T>
    bool ReadFixed(DataBufferType wanted, T& value) const;
    template<class T>
    bool EqualsFixed(DataBufferType wanted, T value) const noexcept;
};

} // namespace Mirren::Serialization
