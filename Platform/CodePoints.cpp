// Decoding and encoding UTF-8 a code point at a time.
#include "Platform/CodePoints.h"

#include <cstddef>
#include <string>

namespace Platform
{

char32_t ReadCodePoint(std::string_view& text)
{
    // The first byte is read unasked, so text must hold at least one.
    const auto lead = static_cast<unsigned char>(text.front());
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x06 ? 2
                       : (lead >> 4) == 0x0E ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    // Length 0 covers stray continuation bytes (0x80 to 0xBF) and 0xF8 upwards; a sequence cut off
    // by the end of text fails here too.
    if (length == 0 || static_cast<std::size_t>(length) > text.size())
    {
        text.remove_prefix(1);
        return kReplacementCharacter;
    }
    // The shift leaves the lead's payload bits: mask 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
    char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i)
    {
        const auto next = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80)
        {
            text.remove_prefix(1);
            return kReplacementCharacter;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // A longer form of a value a shorter sequence writes is no valid sequence either.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below 0x80, so C0 goes alone and 80 is then read as a stray byte: two
    // U+FFFD.
    if (codePoint < kShortest[length])
    {
        text.remove_prefix(1);
        return kReplacementCharacter;
    }
    // The whole sequence is taken off before the range check, so a surrogate gives one U+FFFD
    // rather than one per byte.
    text.remove_prefix(static_cast<std::size_t>(length));
    return codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)
               ? kReplacementCharacter
               : codePoint;
}

void AppendCodePoint(std::string& text, char32_t code)
{
    if (code < 0x80)
    {
        text += static_cast<char>(code);
    }
    else if (code < 0x800)
    {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string MakeValidUtf8(std::string_view text)
{
    std::string valid;
    valid.reserve(text.size());
    // Each read takes off at least one byte, so the loop ends. A replaced byte grows to three, so
    // valid can outgrow what was reserved.
    while (!text.empty())
        AppendCodePoint(valid, ReadCodePoint(text));
    return valid;
}

} // namespace Platform
