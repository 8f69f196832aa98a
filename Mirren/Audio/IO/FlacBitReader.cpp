// Refill, CRC-16 and Rice decoding of the FLAC bit reader.
#include "Mirren/Audio/IO/FlacBitReader.h"

#include <array>

namespace Mirren::Audio
{

namespace
{

// FLAC frame footer CRC: polynomial 0x8005, most significant bit first, initial value 0.
constexpr std::array<uint16_t, 256> MakeCrc16Table()
{
    std::array<uint16_t, 256> table = {};
    for (uint32_t index = 0; index < 256; ++index)
    {
        uint32_t crc = index << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1;
        table[index] = static_cast<uint16_t>(crc);
    }
    return table;
}

// Table k gives the CRC contribution of a byte followed by k zero bytes, so that eight bytes
// fold with eight independent look-ups instead of a chain of eight.
constexpr std::array<std::array<uint16_t, 256>, 8> MakeCrc16Tables()
{
    std::array<std::array<uint16_t, 256>, 8> tables = {};
    tables[0] = MakeCrc16Table();
    for (size_t table = 1; table < 8; ++table)
    {
        for (size_t index = 0; index < 256; ++index)
        {
            const uint32_t previous = tables[table - 1][index];
            tables[table][index] =
                static_cast<uint16_t>((previous << 8) ^ tables[0][previous >> 8]);
        }
    }
    return tables;
}

constexpr std::array<std::array<uint16_t, 256>, 8> kCrc16Tables = MakeCrc16Tables();

[[nodiscard]] uint64_t LoadBigEndian64(const uint8_t* bytes) noexcept
{
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof(word));
    return __builtin_bswap64(word);
}

} // namespace

bool CFlacBitReader::Refill(unsigned width) noexcept
{
    if (end - position < 8)
        FillBuffer();
    if (end - position >= 8)
    {
        if (count <= 56)
        {
            // The bits of the word past those taken are the next bytes of the stream, so they may
            // stay in the cache: the next refill lays the same bits over them.
            cache |= LoadBigEndian64(bytes + position) >> count;
            const unsigned taken = (64 - count) / 8;
            position += taken;
            count += taken * 8;
        }
        return count >= width;
    }
    while (count <= 56 && position < end)
    {
        cache |= static_cast<uint64_t>(bytes[position]) << (56 - count);
        ++position;
        count += 8;
    }
    return count >= width;
}

void CFlacBitReader::FillBuffer() noexcept
{
    if (isSourceEnded || read == nullptr)
        return;
    FoldCrc16(ConsumedPosition());
    // Only the cache's bytes (not yet in the CRC) and the unread tail are still needed.
    const uint32_t keep = crcPosition < position ? crcPosition : position;
    std::memmove(bytes, bytes + keep, end - keep);
    position -= keep;
    end -= keep;
    crcPosition -= keep;
    uint64_t received = read(userData, bytes + end, kReadBytes);
    if (received < kReadBytes)
        isSourceEnded = true;
    if (received > kReadBytes)
        received = kReadBytes;
    end += static_cast<uint32_t>(received);
}

void CFlacBitReader::FoldCrc16(uint32_t upTo) noexcept
{
    uint32_t crc = crc16;
    uint32_t index = crcPosition;
    for (; index + 8 <= upTo; index += 8)
    {
        const uint8_t* run = bytes + index;
        crc = kCrc16Tables[7][run[0] ^ (crc >> 8)] ^ kCrc16Tables[6][run[1] ^ (crc & 0xFF)] ^
              kCrc16Tables[5][run[2]] ^ kCrc16Tables[4][run[3]] ^ kCrc16Tables[3][run[4]] ^
              kCrc16Tables[2][run[5]] ^ kCrc16Tables[1][run[6]] ^ kCrc16Tables[0][run[7]];
    }
    for (; index < upTo; ++index)
        crc = ((crc << 8) ^ kCrc16Tables[0][((crc >> 8) ^ bytes[index]) & 0xFF]) & 0xFFFF;
    crc16 = static_cast<uint16_t>(crc);
    if (upTo > crcPosition)
        crcPosition = upTo;
}

__attribute__((always_inline)) inline bool
CFlacBitReader::ReadRiceLoop(int32_t* residuals, uint32_t residualCount, unsigned riceBits) noexcept
{
    // The folded value must fit 32 bits: quotient bits above that are a corrupt stream.
    const uint32_t maxQuotient = riceBits == 0 ? 0xFFFFFFFFu : (0xFFFFFFFFu >> riceBits);
    // The cache and the buffer position live in locals, which the residual stores cannot
    // alias, and go back to the members around every call that uses them.
    uint64_t word = cache;
    unsigned held = count;
    uint32_t at = position;
    uint32_t stop = end;
    const auto store = [&]()
    {
        cache = word;
        count = held;
        position = at;
    };
    const auto load = [&]()
    {
        word = cache;
        held = count;
        at = position;
        stop = end;
    };
    for (uint32_t index = 0; index < residualCount; ++index)
    {
        if (held < 32)
        {
            if (stop - at >= 8)
            {
                // As Refill does while eight bytes remain.
                word |= LoadBigEndian64(bytes + at) >> held;
                const unsigned taken = (64 - held) / 8;
                at += taken;
                held += taken * 8;
            }
            else
            {
                store();
                static_cast<void>(Refill(32));
                load();
            }
        }
        uint32_t quotient = 0;
        uint32_t low = 0;
        // The common case: the whole code is already in the cache.
        const unsigned leading = word != 0 ? static_cast<unsigned>(__builtin_clzll(word)) : 64;
        if (leading + 1 + riceBits <= held)
        {
            quotient = leading;
            const uint64_t rest = leading < 63 ? word << (leading + 1) : 0;
            if (riceBits != 0)
                low = static_cast<uint32_t>(rest >> (64 - riceBits));
            word = riceBits != 0 ? rest << riceBits : rest;
            held -= leading + 1 + riceBits;
        }
        else
        {
            store();
            const bool isRead =
                ReadUnary(maxQuotient, quotient) && (riceBits == 0 || ReadBits(riceBits, low));
            load();
            if (!isRead)
                return false;
        }
        if (quotient > maxQuotient)
        {
            store();
            return false;
        }
        const uint32_t folded = (quotient << riceBits) | low;
        residuals[index] = static_cast<int32_t>((folded >> 1) ^ (0u - (folded & 1)));
    }
    store();
    return true;
}

bool CFlacBitReader::ReadRice(int32_t* residuals, uint32_t residualCount,
                              unsigned riceBits) noexcept
{
    return hasLzcnt ? ReadRiceWithLzcnt(residuals, residualCount, riceBits)
                    : ReadRiceLoop(residuals, residualCount, riceBits);
}

// The same loop, where the leading-zero count of the cache becomes one instruction.
__attribute__((target("lzcnt"))) bool CFlacBitReader::ReadRiceWithLzcnt(int32_t* residuals,
                                                                        uint32_t residualCount,
                                                                        unsigned riceBits) noexcept
{
    return ReadRiceLoop(residuals, residualCount, riceBits);
}

} // namespace Mirren::Audio
