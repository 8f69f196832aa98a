// The binary image of a memory record, as the network protocol between instances carries it.
// Internal to the serialization library: callers use CMemDataObject's image operations.
#pragma once

#include <cstdint>

namespace Mirren::Serialization
{

class CDataBuffer;
class CMemDataObject;

// Layout, little-endian, without alignment or padding:
//   record: magic "MnMm" (4 bytes), entry count (uint64), entries
//   entry:  name bytes, NUL (names are never empty), value image
//   value:  type code (1 byte); for Object the nested record's image follows directly, for
//           every other type a payload length n (uint64) and n payload bytes
class CMemDataImage
{
public:
    [[nodiscard]] static uint64_t GetRecordSize(const CMemDataObject& record) noexcept;
    // Writes the record's image at out, which holds at least GetRecordSize bytes; returns the
    // byte after it.
    static uint8_t* WriteRecord(const CMemDataObject& record, uint8_t* out) noexcept;
    // Reads a record image from the available bytes at in, the record being at nesting depth
    // depth (the outer record is 1). On success size receives the bytes the record took. Fails
    // when the bytes end before the last counted entry or inside a value; the record then holds
    // the entries read before the fault, for the caller to discard.
    [[nodiscard]] static bool ReadRecord(CMemDataObject& record, const uint8_t* in,
                                         uint64_t available, int depth, uint64_t& size);

private:
    [[nodiscard]] static uint64_t GetValueSize(const CDataBuffer& value) noexcept;
    static uint8_t* WriteValue(const CDataBuffer& value, uint8_t* out) noexcept;
    [[nodiscard]] static bool ReadValue(CDataBuffer& value, const uint8_t* in, uint64_t available,
                                        int depth, uint64_t& size);
    [[nodiscard]] static bool ReadPayload(CDataBuffer& value, const uint8_t* in, uint64_t available,
                                          uint64_t& size);
};

} // namespace Mirren::Serialization
