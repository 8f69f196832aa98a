// Fixed-width numbers as little-endian bytes, the byte order of the binary record whatever the
// machine's own order is.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Mirren::Serialization
{

// The unsigned integer of the same width as T, through which T's bits are ordered.
template<class T>
using TLittleEndianBits =
    std::conditional_t<sizeof(T) == 1, uint8_t,
                       std::conditional_t<sizeof(T) == 4, uint32_t,
                                          std::conditional_t<sizeof(T) == 8, uint64_t, void>>>;

// Writes sizeof(T) bytes at out; out need not be aligned.
template<class T>
void StoreLittleEndian(T value, uint8_t* out) noexcept
{
    using Bits = TLittleEndianBits<T>;
    static_assert(std::is_trivially_copyable_v<T> && !std::is_void_v<Bits>);
    auto bits = std::bit_cast<Bits>(value);
    for (size_t index = 0; index < sizeof(T); ++index)
    {
        out[index] = static_cast<uint8_t>(bits & 0xFF);
        bits = static_cast<Bits>(bits >> 8);
    }
}

// Reads sizeof(T) bytes at in; in need not be aligned.
template<class T>
[[nodiscard]] T LoadLittleEndian(const uint8_t* in) noexcept
{
    using Bits = TLittleEndianBits<T>;
    static_assert(std::is_trivially_copyable_v<T> && !std::is_void_v<Bits>);
    Bits bits = 0;
    for (size_t index = sizeof(T); index > 0; --index)
        bits = static_cast<Bits>((static_cast<uint64_t>(bits) << 8) | in[index - 1]);
    return std::bit_cast<T>(bits);
}

} // namespace Mirren::Serialization
