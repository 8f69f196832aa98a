// Decoding one UTF-8 code point.
#include "Platform/CodePoints.h"

#include <cstddef>

namespace Platform
{

char32_t ReadCodePoint(std::string_view& text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x06 ? 2
                       : (lead >> 4) == 0x0E ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    if (length == 0 || static_cast<std::size_t>(length) > text.size())
    {
        text.remove_prefix(1);
        return kReplacementCharacter;
    }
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
    text.remove_prefix(static_cast<std::size_t>(length));
    return codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)
               ? kReplacementCharacter
               : codePoint;
}

} // namespace Platform
