// Big-endian bit reading over a bounded byte block for the MPEG audio decoder: reads past the
// end give zero bits and are only counted, so corrupt side information or Huffman data can
// never index outside the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Mirren::Audio
{

class CMp3BitReader
{
public:
    CMp3BitReader(const uint8_t* bytes, size_t byteCount) noexcept
        : data(bytes), sizeBits(byteCount * 8)
    {
    }

    // The next bitCount bits (at most 24) without consuming them.
    [[nodiscard]] uint32_t Peek(unsigned bitCount) const noexcept
    {
        if (bitCount == 0)
            return 0;
        const size_t byteIndex = positionBits >> 3;
        uint32_t word = 0;
        if (byteIndex + 4 <= (sizeBits >> 3)) [[likely]]
        {
            word = (uint32_t{data[byteIndex]} << 24) | (uint32_t{data[byteIndex + 1]} << 16) |
                   (uint32_t{data[byteIndex + 2]} << 8) | uint32_t{data[byteIndex + 3]};
        }
        else
        {
            word = PeekNearEnd(byteIndex);
        }
        word <<= (positionBits & 7);
        return word >> (32 - bitCount);
    }

    // The next 57 bits or more at the top of a word, without consuming them: enough for a
    // Huffman pair with both escapes and signs in one read.
    [[nodiscard]] uint64_t PeekWord() const noexcept
    {
        const size_t byteIndex = positionBits >> 3;
        uint64_t word = 0;
        if (byteIndex + 8 <= (sizeBits >> 3)) [[likely]]
        {
            std::memcpy(&word, data + byteIndex, sizeof(word));
            word = __builtin_bswap64(word);
        }
        else
        {
            for (size_t i = 0; i < 8; ++i)
            {
                const size_t index = byteIndex + i;
                word = (word << 8) | (index < (sizeBits >> 3) ? data[index] : 0u);
            }
        }
        return word << (positionBits & 7);
    }

    void Skip(unsigned bitCount) noexcept { positionBits += bitCount; }

    [[nodiscard]] uint32_t Get(unsigned bitCount) noexcept
    {
        const uint32_t value = Peek(bitCount);
        positionBits += bitCount;
        return value;
    }

    [[nodiscard]] bool GetFlag() noexcept { return Get(1) != 0; }

    [[nodiscard]] size_t GetPosition() const noexcept { return positionBits; }
    void SetPosition(size_t bits) noexcept { positionBits = bits; }
    [[nodiscard]] size_t GetSizeBits() const noexcept { return sizeBits; }
    [[nodiscard]] bool IsOverrun() const noexcept { return positionBits > sizeBits; }

private:
    [[nodiscard]] uint32_t PeekNearEnd(size_t byteIndex) const noexcept
    {
        uint32_t word = 0;
        for (size_t i = 0; i < 4; ++i)
        {
            const size_t index = byteIndex + i;
            word = (word << 8) | (index < (sizeBits >> 3) ? data[index] : 0u);
        }
        return word;
    }

    const uint8_t* data = nullptr;
    size_t sizeBits = 0;
    size_t positionBits = 0;
};

} // namespace Mirren::Audio
