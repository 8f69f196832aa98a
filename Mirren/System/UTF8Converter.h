// A reusable conversion buffer for code that converts many texts between UTF-8 and UTF-16
// (window texts, font names, hosted plug-ins' texts) without allocating per text.
#pragma once

#include <cstdint>
#include <memory>

namespace Mirren::System
{

// Converts text into buffers it owns, one for UTF-16 and one for UTF-8. Each buffer grows only
// when a conversion needs more than it holds and is kept until the next larger need, a detach or
// the converter's destruction. A text result stays valid until the next conversion in the same
// direction, a detach in that direction, or the destruction. One owner, one thread.
//
// Code pages are those of UTF8.h: kCodePageUTF8 and kCodePageANSI. Every conversion gives null
// for a null text, an empty text for an empty one, and null when the text cannot be converted
// (another code page, a text too long to count).
class CUTF8Converter
{
public:
    CUTF8Converter() = default;
    CUTF8Converter(const CUTF8Converter&) = delete;
    CUTF8Converter& operator=(const CUTF8Converter&) = delete;

    // Text of the code page to UTF-16. UTF-8 that is not valid has each ill-formed sequence
    // replaced by U+FFFD: unlike the input rule of UTF8.h there is no fallback here.
    [[nodiscard]] const char16_t* ToWide(unsigned codePage, const char* text);
    // UTF-16 to the code page; see UTF16ToCodePage for characters the code page lacks.
    [[nodiscard]] const char* ToNarrow(unsigned codePage, const char16_t* text);

    [[nodiscard]] const char16_t* ToUTF16(const char* text);
    [[nodiscard]] const char* ToUTF8(const char16_t* text);
    // Text that already is UTF-8 is its own conversion: returns the text itself.
    [[nodiscard]] const char* ToUTF8(const char* text) const;

    // Convert from or to UTF-8 and hand the buffer to the caller, who frees it with delete[];
    // the converter then holds no buffer in that direction. Null when the conversion gives null,
    // the converter's buffer being kept.
    [[nodiscard]] char* DetachUTF8(const char16_t* text);
    [[nodiscard]] char16_t* DetachUTF16(const char* text);

    // Units the buffers hold, terminator included; 0 while there is no buffer.
    uint32_t GetUTF16Capacity() const { return utf16Capacity; }
    uint32_t GetUTF8Capacity() const { return utf8Capacity; }

private:
    uint32_t utf16Capacity = 0;
    uint32_t utf8Capacity = 0;
    std::unique_ptr<char16_t[]> utf16Buffer;
    std::unique_ptr<char[]> utf8Buffer;
};

} // namespace Mirren::System
