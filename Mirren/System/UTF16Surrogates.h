// The UTF-16 surrogate ranges, shared by the text converters and the case mapping.
#pragma once

namespace Mirren::System
{

constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char32_t kFirstHighSurrogate = 0xD800;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kLastLowSurrogate = 0xDFFF;
// Each surrogate of a pair carries ten bits of the code point above kFirstSupplementary.
constexpr int kSurrogatePayloadBits = 10;
constexpr char32_t kSurrogatePayloadMask = 0x3FF;

[[nodiscard]] constexpr bool IsHighSurrogate(char32_t unit) noexcept
{
    return unit >= kFirstHighSurrogate && unit < kFirstLowSurrogate;
}

[[nodiscard]] constexpr bool IsLowSurrogate(char32_t unit) noexcept
{
    return unit >= kFirstLowSurrogate && unit <= kLastLowSurrogate;
}

} // namespace Mirren::System
