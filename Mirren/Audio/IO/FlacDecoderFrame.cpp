// FLAC frames: sync search and header, CRC checks and resynchronisation, stereo decorrelation and
// conversion to float.
#include "Mirren/Audio/IO/FlacDecoder.h"

#include "Mirren/Audio/IO/FlacSse41.h"

#include <array>

namespace Mirren::Audio
{

namespace
{

// Frame header CRC: polynomial 0x07, most significant bit first, initial value 0.
constexpr std::array<uint8_t, 256> MakeCrc8Table()
{
    std::array<uint8_t, 256> table = {};
    for (uint32_t index = 0; index < 256; ++index)
    {
        uint32_t crc = index;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1;
        table[index] = static_cast<uint8_t>(crc);
    }
    return table;
}

constexpr std::array<uint8_t, 256> kCrc8Table = MakeCrc8Table();

// The frame CRC-16 (polynomial 0x8005) of the header bytes, from which the bit reader goes on.
[[nodiscard]] uint16_t Crc16(const uint8_t* bytes, uint32_t count) noexcept
{
    uint32_t crc = 0;
    for (uint32_t index = 0; index < count; ++index)
    {
        crc ^= static_cast<uint32_t>(bytes[index]) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1;
    }
    return static_cast<uint16_t>(crc);
}

// Bits per sample of the sample size codes; 0 for the stream's own (code 0) and for reserved
// code 3. Code 7 counts only in a 32-bit stream.
constexpr uint8_t kSampleSizes[8] = {0, 8, 12, 0, 16, 20, 24, 32};
constexpr uint8_t kChannelsLeftSide = 8;
constexpr uint8_t kChannelsRightSide = 9;
constexpr uint8_t kChannelsMidSide = 10;
// The header holds at most 2 sync bytes, 2 code bytes, a 7-byte coded number, 2 block size
// bytes and 2 sample rate bytes before its CRC-8.
constexpr uint32_t kMaxHeaderBytes = 16;

// The bytes of a frame header as read, for its CRC-8 and the CRC-16 that starts with them.
struct CHeaderBytes
{
    uint8_t bytes[kMaxHeaderBytes] = {};
    uint32_t count = 0;
};

[[nodiscard]] bool ReadHeaderByte(CFlacBitReader& reader, CHeaderBytes& header, uint32_t& value)
{
    if (!reader.ReadBits(8, value))
        return false;
    header.bytes[header.count++] = static_cast<uint8_t>(value);
    return true;
}

// A big-endian field of byteCount header bytes (0 to 7); false when the data ends.
[[nodiscard]] bool ReadHeaderBytes(CFlacBitReader& reader, CHeaderBytes& header, unsigned byteCount,
                                   uint32_t& value)
{
    value = 0;
    for (unsigned index = 0; index < byteCount; ++index)
    {
        uint32_t byte = 0;
        if (!ReadHeaderByte(reader, header, byte))
            return false;
        value = (value << 8) | byte;
    }
    return true;
}

// Codes 6 and 7 carry the size minus one in an 8- or 16-bit field; 0 is reserved.
[[nodiscard]] uint32_t BlockSizeOfCode(uint32_t code, uint32_t field) noexcept
{
    if (code == 1)
        return 192;
    if (code <= 5)
        return 576u << (code - 2);
    if (code <= 7)
        return field + 1;
    return 256u << (code - 8);
}

// Extra bytes after a coded-number lead byte, or -1 when the lead byte cannot start one.
[[nodiscard]] int CodedNumberExtraBytes(uint32_t lead) noexcept
{
    if (lead < 0x80)
        return 0;
    if (lead < 0xC0 || lead == 0xFF)
        return -1;
    int extra = 0;
    for (uint32_t mask = 0x40; (lead & mask) != 0; mask >>= 1)
        ++extra;
    return extra;
}

} // namespace

bool CFlacDecoder::FindSync(uint8_t& secondByte)
{
    bits.SkipToByteBoundary();
    uint32_t byte = 0;
    if (!bits.ReadBits(8, byte))
        return false;
    for (;;)
    {
        if (byte != 0xFF)
        {
            if (!bits.ReadBits(8, byte))
                return false;
            continue;
        }
        uint32_t next = 0;
        if (!bits.ReadBits(8, next))
            return false;
        // 0xFF then 111110: the 14-bit sync code, followed by the reserved and blocking bits.
        if ((next >> 2) == 0x3E)
        {
            secondByte = static_cast<uint8_t>(next);
            return true;
        }
        // A second 0xFF may itself start the sync code.
        byte = next;
    }
}

CFlacDecoder::EHeader CFlacDecoder::ReadFrameHeader()
{
    CHeaderBytes header;
    uint8_t second = 0;
    if (!FindSync(second))
        return EHeader::kEnd;
    header.bytes[0] = 0xFF;
    header.bytes[1] = second;
    header.count = 2;
    uint32_t codes = 0;
    uint32_t format = 0;
    uint32_t lead = 0;
    if (!ReadHeaderByte(bits, header, codes) || !ReadHeaderByte(bits, header, format) ||
        !ReadHeaderByte(bits, header, lead))
        return EHeader::kEnd;
    const uint32_t blockCode = codes >> 4;
    const uint32_t rateCode = codes & 0xF;
    const uint32_t assignment = format >> 4;
    const uint32_t sizeCode = (format >> 1) & 0x7;
    const int extraBytes = CodedNumberExtraBytes(lead);
    // Code 7 names 32 bits: in a stream of another depth it is as reserved as code 3, and the
    // frame is passed over like any damaged header rather than ending the stream.
    const bool isReservedSize = sizeCode == 3 || (sizeCode == 7 && bitsPerSample != 32);
    if ((second & 0x02) != 0 || blockCode == 0 || rateCode == 15 || assignment > 10 ||
        isReservedSize || (format & 1) != 0 || extraBytes < 0)
        return EHeader::kInvalid;
    // The frame number and the sample rate are not used (the rate is the stream's); the CRC-8
    // still covers their bytes.
    const unsigned blockBytes = blockCode == 7 ? 2 : (blockCode == 6 ? 1 : 0);
    const unsigned rateBytes = rateCode == 12 ? 1 : (rateCode > 12 ? 2 : 0);
    uint32_t unused = 0;
    uint32_t blockField = 0;
    if (!ReadHeaderBytes(bits, header, static_cast<unsigned>(extraBytes), unused) ||
        !ReadHeaderBytes(bits, header, blockBytes, blockField) ||
        !ReadHeaderBytes(bits, header, rateBytes, unused))
        return EHeader::kEnd;
    const uint32_t blockSize = BlockSizeOfCode(blockCode, blockField);
    uint32_t crc8 = 0;
    if (!bits.ReadBits(8, crc8))
        return EHeader::kEnd;
    uint32_t computed = 0;
    for (uint32_t index = 0; index < header.count; ++index)
        computed = kCrc8Table[computed ^ header.bytes[index]];
    if (computed != crc8)
        return EHeader::kInvalid;
    header.bytes[header.count++] = static_cast<uint8_t>(crc8);
    // Checked only once the header is known to be intact: a damaged header is skipped instead.
    // A 16-bit block size of 0xFFFF would be a block of 65536 frames, beyond the format's limit.
    const uint32_t frameBits = sizeCode == 0 ? bitsPerSample : kSampleSizes[sizeCode];
    if (blockSize > 65535 || frameBits != bitsPerSample)
        return EHeader::kEnd;
    bits.StartCrc16(Crc16(header.bytes, header.count));
    frame.blockSize = blockSize;
    frame.channelAssignment = static_cast<uint8_t>(assignment);
    frame.bitsPerSample = static_cast<uint8_t>(frameBits);
    return EHeader::kOk;
}

CFlacDecoder::EFrame CFlacDecoder::DecodeFrame()
{
    if (frame.blockSize > maxBlockSize)
        return EFrame::kEnd;
    const unsigned frameChannels = frame.channelAssignment <= 7 ? frame.channelAssignment + 1u : 2u;
    if (frameChannels != channels)
        return EFrame::kEnd;
    for (unsigned channel = 0; channel < channels; ++channel)
    {
        if (!DecodeSubframe(channel, samples.get() + static_cast<size_t>(channel) * channelStride))
            return EFrame::kEnd;
    }
    bits.SkipToByteBoundary();
    const uint16_t computed = bits.GetCrc16();
    uint32_t stored = 0;
    if (!bits.ReadBits(16, stored))
        return EFrame::kEnd;
    if (stored != computed)
        return EFrame::kCrcMismatch;
    Decorrelate();
    framesRemaining = frame.blockSize;
    return EFrame::kOk;
}

bool CFlacDecoder::ReadNextFrame()
{
    while (!isEnded)
    {
        const EHeader header = ReadFrameHeader();
        if (header == EHeader::kInvalid)
            continue;
        if (header == EHeader::kEnd)
            break;
        const EFrame decoded = DecodeFrame();
        if (decoded == EFrame::kOk)
            return true;
        if (decoded == EFrame::kEnd)
            break;
    }
    isEnded = true;
    return false;
}

void CFlacDecoder::Decorrelate()
{
    if (frame.channelAssignment < kChannelsLeftSide)
        return;
    int32_t* first = samples.get();
    int32_t* second = first + channelStride;
    const uint32_t count = frame.blockSize;
    const uint32_t done =
        isVectorised ? DecorrelateSse41(frame.channelAssignment, first, second, count) : 0;
    // Sums in 64 bits: a corrupt frame that passed its CRC by chance must not overflow.
    if (frame.channelAssignment == kChannelsLeftSide)
    {
        for (uint32_t index = done; index < count; ++index)
            second[index] = static_cast<int32_t>(int64_t{first[index]} - second[index]);
    }
    else if (frame.channelAssignment == kChannelsRightSide)
    {
        for (uint32_t index = done; index < count; ++index)
            first[index] = static_cast<int32_t>(int64_t{first[index]} + second[index]);
    }
    else
    {
        for (uint32_t index = done; index < count; ++index)
        {
            const int64_t side = second[index];
            const int64_t mid = (int64_t{first[index]} * 2) | (side & 1);
            first[index] = static_cast<int32_t>((mid + side) >> 1);
            second[index] = static_cast<int32_t>((mid - side) >> 1);
        }
    }
}

void CFlacDecoder::ConvertFrames(uint32_t first, uint32_t count, float* output) const noexcept
{
    // Full scale is 2^(bits - 1): exact in single precision up to 24 bits, and rounded to
    // nearest above, as the conversion of the sample placed at the top of a 32-bit word would be.
    const float scale = 1.0f / static_cast<float>(uint32_t{1} << (bitsPerSample - 1));
    const int32_t* source = samples.get() + first;
    // Up to 24 bits the four-wide conversion takes the whole groups of four frames; it would
    // round above 24 bits as these loops do, but is not needed there.
    const uint32_t done = isVectorised && bitsPerSample <= 24
                              ? ConvertSse41(source, channelStride, channels, count, scale, output)
                              : 0;
    if (channels == 2)
    {
        const int32_t* right = source + channelStride;
        for (uint32_t index = done; index < count; ++index)
        {
            output[2 * index] = static_cast<float>(source[index]) * scale;
            output[2 * index + 1] = static_cast<float>(right[index]) * scale;
        }
        return;
    }
    for (unsigned channel = 0; channel < channels; ++channel)
    {
        const int32_t* run = source + static_cast<size_t>(channel) * channelStride;
        for (uint32_t index = done; index < count; ++index)
            output[static_cast<size_t>(index) * channels + channel] =
                static_cast<float>(run[index]) * scale;
    }
}

uint64_t CFlacDecoder::ReadFramesFloat(uint64_t frameCount, float* output)
{
    uint64_t delivered = 0;
    while (delivered < frameCount && !isClosed)
    {
        if (framesRemaining == 0 && !ReadNextFrame())
            break;
        const uint64_t wanted = frameCount - delivered;
        const uint32_t taken =
            wanted < framesRemaining ? static_cast<uint32_t>(wanted) : framesRemaining;
        if (output != nullptr)
            ConvertFrames(frame.blockSize - framesRemaining, taken, output + delivered * channels);
        framesRemaining -= taken;
        delivered += taken;
        nextFrameIndex += taken;
    }
    return delivered;
}

} // namespace Mirren::Audio
