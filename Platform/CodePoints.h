// UTF-8 text read a code point at a time, as the window system's text and input take it.
#pragma once

#include <string>
#include <string_view>

namespace Platform
{

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point text begins with, which is taken off text (not empty); a byte that begins no
// valid sequence (a stray or missing continuation byte, a longer form than the value needs) is
// taken off alone and gives U+FFFD, as do a surrogate and a value beyond U+10FFFF.
[[nodiscard]] char32_t ReadCodePoint(std::string_view& text);
// Appends the UTF-8 of a code point (a value ReadCodePoint gives).
void AppendCodePoint(std::string& text, char32_t code);
// The text with each byte that begins no valid sequence replaced by U+FFFD, as ReadCodePoint
// reads it; valid text comes back as it is.
[[nodiscard]] std::string MakeValidUtf8(std::string_view text);

} // namespace Platform
