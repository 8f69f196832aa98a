// The bit reader under the FLAC decoder: big-endian fields served from a 64-bit cache over a byte
// buffer refilled through a read callback, with the frame CRC-16 folded over whole byte runs.
#pragma once

#include "Mirren/Audio/IO/WavFormat.h"

#include <cstdint>
#include <cstring>

namespace Mirren::Audio
{

// Every read returns false when the stream ends before the field is complete; the reader is
// then spent. Fields are 1 to 32 bits wide. Owned by one decoder, one thread at a time.
class CFlacBitReader
{
public:
    // Bytes asked of the read callback at a time.
    static constexpr uint32_t kReadBytes = 4096;

    void SetSource(WavReadCallback readCallback, void* callbackUserData) noexcept
    {
        read = readCallback;
        userData = callbackUserData;
    }

    [[nodiscard]] bool ReadBits(unsigned width, uint32_t& value) noexcept
    {
        if (count < width && !Refill(width))
            return false;
        value = static_cast<uint32_t>(cache >> (64 - width));
        Consume(width);
        return true;
    }

    // Two's complement of the field's width.
    [[nodiscard]] bool ReadSigned(unsigned width, int32_t& value) noexcept
    {
        uint32_t bits = 0;
        if (!ReadBits(width, bits))
            return false;
        const uint32_t shift = 32 - width;
        value = static_cast<int32_t>(bits << shift) >> shift;
        return true;
    }

    // A unary count: zero bits up to a one bit, which is consumed. False as well when the count
    // passes maxZeros, so that a run of zeros cannot grow a value past what the caller holds.
    [[nodiscard]] bool ReadUnary(uint32_t maxZeros, uint32_t& zeros) noexcept
    {
        uint32_t total = 0;
        for (;;)
        {
            if (count == 0 && !Refill(1))
                return false;
            // Bits beyond count are either zero or the next bits of the stream, so a one found
            // there must not be taken.
            if (cache != 0)
            {
                const unsigned leading = static_cast<unsigned>(__builtin_clzll(cache));
                if (leading < count)
                {
                    total += leading;
                    Consume(leading + 1);
                    break;
                }
            }
            total += count;
            Consume(count);
            if (total > maxZeros)
                return false;
        }
        if (total > maxZeros)
            return false;
        zeros = total;
        return true;
    }

    // Rice-coded residuals with parameter riceBits, folded to signed values.
    [[nodiscard]] bool ReadRice(int32_t* residuals, uint32_t residualCount,
                                unsigned riceBits) noexcept;

    // Whether ReadRice counts the unary part with the leading-zero count instruction; only for
    // a processor that has it. The residuals are the same either way.
    void SetLzcnt(bool isAvailable) noexcept { hasLzcnt = isAvailable; }

    void SkipToByteBoundary() noexcept { Consume(count & 7); }

    // Restarts the CRC-16 at the current position, which must be on a byte boundary, from the
    // CRC of the bytes before it that the caller has already accounted for.
    void StartCrc16(uint16_t initial) noexcept
    {
        crcPosition = ConsumedPosition();
        crc16 = initial;
    }

    // The CRC-16 of every byte since StartCrc16 up to the current position (byte-aligned).
    [[nodiscard]] uint16_t GetCrc16() noexcept
    {
        FoldCrc16(ConsumedPosition());
        return crc16;
    }

private:
    static constexpr uint32_t kCapacity = kReadBytes + 16;

    // Fully consumed bytes of the buffer: those before the bits still in the cache.
    [[nodiscard]] uint32_t ConsumedPosition() const noexcept { return position - (count + 7) / 8; }

    void Consume(unsigned width) noexcept
    {
        cache = width >= 64 ? 0 : cache << width;
        count -= width;
    }

    // Brings at least width bits into the cache unless the stream ends first.
    [[nodiscard]] bool Refill(unsigned width) noexcept;
    // Keeps the bytes the CRC and cache still need, then reads the next run from the source.
    void FillBuffer() noexcept;
    void FoldCrc16(uint32_t upTo) noexcept;
    // ReadRice's loop, compiled once for the baseline and once with the leading-zero count.
    [[nodiscard]] inline bool ReadRiceLoop(int32_t* residuals, uint32_t residualCount,
                                           unsigned riceBits) noexcept;
    [[nodiscard]] bool ReadRiceWithLzcnt(int32_t* residuals, uint32_t residualCount,
                                         unsigned riceBits) noexcept;

    WavReadCallback read = nullptr;
    void* userData = nullptr;
    uint8_t bytes[kCapacity] = {};
    // Next byte to enter the cache, and the end of the bytes held.
    uint32_t position = 0;
    uint32_t end = 0;
    bool isSourceEnded = false;
    // The next stream bit is the cache's most significant; count of them are valid.
    uint64_t cache = 0;
    unsigned count = 0;
    uint32_t crcPosition = 0;
    uint16_t crc16 = 0;
    bool hasLzcnt = false;
};

} // namespace Mirren::Audio
