// Building and parsing the binary image of a memory record. Images arrive from peers, so the
// reader trusts nothing in them: every length is checked against the bytes left before it is
// used, names must end inside the image, and nesting is bounded.
#include "Mirren/Serialization/MemDataImage.h"

#include "Mirren/Serialization/DataBuffer.h"
#include "Mirren/Serialization/LittleEndian.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "Mirren/Core/CharString.h"

#include <climits>
#include <cstring>

namespace Mirren::Serialization
{
namespace
{

// The bytes "MnMm" read as a little-endian uint32.
constexpr uint32_t kImageMagic = 0x6D4D6E4D;
constexpr uint64_t kMagicBytes = sizeof(uint32_t);
constexpr uint64_t kCountBytes = sizeof(uint64_t);
constexpr uint64_t kHeaderBytes = kMagicBytes + kCountBytes;
constexpr uint64_t kTypeCodeBytes = 1;
constexpr uint64_t kLengthBytes = sizeof(uint64_t);
// The longest name a framework string can hold.
constexpr uint64_t kMaxNameBytes = INT_MAX - 1;
// The smallest entry: a one-byte name, its NUL, a type code and a payload length.
constexpr uint64_t kMinEntryBytes = 1 + 1 + kTypeCodeBytes + kLengthBytes;

} // namespace

uint64_t CMemDataImage::GetValueSize(const CDataBuffer& value) noexcept
{
    if (value.record != nullptr)
        return kTypeCodeBytes + GetRecordSize(*value.record);
    return kTypeCodeBytes + kLengthBytes + value.size;
}

uint64_t CMemDataImage::GetRecordSize(const CMemDataObject& record) noexcept
{
    uint64_t size = kHeaderBytes;
    record.ForEachEntry([&size](const char* name, const CDataBuffer& value)
                        { size += std::strlen(name) + 1 + GetValueSize(value); });
    return size;
}

uint8_t* CMemDataImage::WriteValue(const CDataBuffer& value, uint8_t* out) noexcept
{
    *out++ = static_cast<uint8_t>(value.type);
    if (value.record != nullptr)
        return WriteRecord(*value.record, out);
    StoreLittleEndian(value.size, out);
    out += kLengthBytes;
    if (value.size > 0)
        std::memcpy(out, value.block.get(), value.size);
    return out + value.size;
}

uint8_t* CMemDataImage::WriteRecord(const CMemDataObject& record, uint8_t* out) noexcept
{
    StoreLittleEndian(kImageMagic, out);
    StoreLittleEndian(static_cast<uint64_t>(record.GetEntryCount()), out + kMagicBytes);
    out += kHeaderBytes;
    record.ForEachEntry(
        [&out](const char* name, const CDataBuffer& value)
        {
            const size_t nameBytes = std::strlen(name) + 1;
            std::memcpy(out, name, nameBytes);
            out = WriteValue(value, out + nameBytes);
        });
    return out;
}

bool CMemDataImage::ReadPayload(CDataBuffer& value, const uint8_t* in, uint64_t available,
                                uint64_t& size)
{
    if (available < kLengthBytes)
        return false;
    const auto payloadBytes = LoadLittleEndian<uint64_t>(in);
    // Compared with what is left, never added to a position: a huge length cannot wrap.
    if (payloadBytes > available - kLengthBytes)
        return false;
    const uint8_t* payload = in + kLengthBytes;
    // A text without its NUL would let a reader run past the copy it is handed.
    const bool isString = value.type == DataBufferType::String;
    if (isString && payloadBytes > 0 && payload[payloadBytes - 1] != 0)
        return false;
    auto block =
        payloadBytes == 0 ? nullptr : std::make_unique_for_overwrite<uint8_t[]>(payloadBytes);
    if (payloadBytes > 0)
        std::memcpy(block.get(), payload, payloadBytes);
    value.block = std::move(block);
    value.size = payloadBytes;
    size = kLengthBytes + payloadBytes;
    return true;
}

bool CMemDataImage::ReadValue(CDataBuffer& value, const uint8_t* in, uint64_t available, int depth,
                              uint64_t& size)
{
    value.Clear();
    if (available < kTypeCodeBytes || in[0] > kLastDataBufferTypeCode)
        return false;
    const auto type = static_cast<DataBufferType>(in[0]);
    const uint64_t left = available - kTypeCodeBytes;
    if (type == DataBufferType::Object)
    {
        // An Object value always owns a record, so an Object code at the very end is refused.
        if (left == 0 || depth >= CMemDataObject::kMaxImageNestingDepth)
            return false;
        value.record = std::make_unique<CMemDataObject>(nullptr);
        value.type = type;
        uint64_t recordSize = 0;
        if (!ReadRecord(*value.record, in + kTypeCodeBytes, left, depth + 1, recordSize))
            return false;
        size = kTypeCodeBytes + recordSize;
        return true;
    }
    value.type = type;
    uint64_t payloadSize = 0;
    if (!ReadPayload(value, in + kTypeCodeBytes, left, payloadSize))
    {
        value.Clear();
        return false;
    }
    size = kTypeCodeBytes + payloadSize;
    return true;
}

bool CMemDataImage::ReadRecord(CMemDataObject& record, const uint8_t* in, uint64_t available,
                               int depth, uint64_t& size)
{
    record.Clear();
    if (available < kHeaderBytes || LoadLittleEndian<uint32_t>(in) != kImageMagic)
        return false;
    // Every counted entry must be present: a frame cut at an entry boundary would otherwise read
    // as a complete record. A count that the bytes cannot hold is refused before any entry is
    // read, so it never drives the work done.
    const auto count = LoadLittleEndian<uint64_t>(in + kMagicBytes);
    if (count > (available - kHeaderBytes) / kMinEntryBytes)
        return false;
    uint64_t position = kHeaderBytes;
    for (uint64_t entry = 0; entry < count; ++entry)
    {
        if (position >= available)
            return false;
        const auto* name = reinterpret_cast<const char*>(in + position);
        const void* nul = std::memchr(name, 0, available - position);
        if (nul == nullptr || nul == name)
            return false;
        const auto nameBytes = static_cast<uint64_t>(static_cast<const char*>(nul) - name);
        if (nameBytes > kMaxNameBytes)
            return false;
        const uint64_t valueStart = position + nameBytes + 1;
        if (valueStart >= available)
            return false;
        auto value = std::make_unique<CDataBuffer>(record.attributes);
        uint64_t valueSize = 0;
        if (!ReadValue(*value, in + valueStart, available - valueStart, depth, valueSize))
            return false;
        record.AddReadEntry(name, std::move(value));
        position = valueStart + valueSize;
    }
    size = position;
    return true;
}

uint64_t CMemDataObject::GetBinaryImageSize() const noexcept
{
    return CMemDataImage::GetRecordSize(*this);
}

bool CMemDataObject::WriteBinaryImage(void* buffer, uint64_t bufferSize, uint64_t& written) const
{
    written = 0;
    const uint64_t imageSize = GetBinaryImageSize();
    if (buffer == nullptr || bufferSize < imageSize)
        return false;
    const auto* start = static_cast<uint8_t*>(buffer);
    const uint8_t* end = CMemDataImage::WriteRecord(*this, static_cast<uint8_t*>(buffer));
    written = static_cast<uint64_t>(end - start);
    return true;
}

bool CMemDataObject::ReadBinaryImage(const void* data, uint64_t& size)
{
    constexpr int kOuterDepth = 1;
    if (data == nullptr)
    {
        Clear();
        size = 0;
        return false;
    }
    uint64_t recordSize = 0;
    const bool isRead = CMemDataImage::ReadRecord(*this, static_cast<const uint8_t*>(data), size,
                                                  kOuterDepth, recordSize);
    size = isRead ? recordSize : 0;
    // A record read up to a fault is not handed out, however many of its entries were good.
    if (!isRead)
        Clear();
    return isRead;
}

} // namespace Mirren::Serialization
