// UTF-8 text read a code point at a time, as the window system's text and input take it.
#pragma once

#include <string_view>

namespace Platform
{

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point text begins with, which is taken off text (not empty); a byte that begins no
// valid sequence is taken off alone and gives U+FFFD, as do a surrogate and a value beyond
// U+10FFFF.
[[nodiscard]] char32_t ReadCodePoint(std::string_view& text);

} // namespace Platform
