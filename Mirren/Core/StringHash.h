// Texts hashed and compared by their bytes: the hash and key equality of the text-keyed maps
// (StringKeyMap.h), kept apart from the map so that headers can name them without its weight.
#pragma once

#include "Mirren/Core/CharString.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Mirren::Core
{

// The published FNV-1a 64 parameters.
inline constexpr uint64_t kFnv1a64OffsetBasis = 0xcbf29ce484222325ULL;
inline constexpr uint64_t kFnv1a64Prime = 0x100000001b3ULL;

// One FNV-1a step: the byte is xored in, then the hash is multiplied by the prime (mod 2^64).
[[nodiscard]] constexpr uint64_t AddFnv1a64Byte(uint64_t hash, unsigned char byte) noexcept
{
    return (hash ^ byte) * kFnv1a64Prime;
}

// FNV-1a 64 of the bytes before the terminator; null hashes as "" (the offset basis).
[[nodiscard]] constexpr uint64_t HashFnv1a64(const char* text) noexcept
{
    uint64_t hash = kFnv1a64OffsetBasis;
    if (text == nullptr)
        return hash;
    for (; *text != 0; ++text)
        hash = AddFnv1a64Byte(hash, static_cast<unsigned char>(*text));
    return hash;
}

// The hash functor of text-keyed maps. It returns the plain FNV-1a value: turning it into a bucket
// index (mixing, power-of-two bucket counts) is the map's own business. Null hashes as "".
class CStringHash
{
public:
    [[nodiscard]] std::size_t operator()(const char* text) const noexcept
    {
        return static_cast<std::size_t>(HashFnv1a64(text));
    }

    [[nodiscard]] std::size_t operator()(const Core::CCharString& text) const noexcept
    {
        return (*this)(text.c_str());
    }
};

// The key equality of text-keyed maps: byte for byte up to the terminator, so the case of every
// letter counts. Null reads as "", in agreement with CStringHash.
class CStringEquals
{
public:
    template<typename Left, typename Right>
    [[nodiscard]] bool operator()(const Left& left, const Right& right) const noexcept
    {
        return std::strcmp(GetText(left), GetText(right)) == 0;
    }

private:
    [[nodiscard]] static const char* GetText(const char* text) noexcept
    {
        return text == nullptr ? "" : text;
    }

    [[nodiscard]] static const char* GetText(const Core::CCharString& text) noexcept
    {
        return text.c_str();
    }
};

} // namespace Mirren::Core
