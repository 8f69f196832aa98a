// Base64 in its name-safe and standard forms, and XML text escaping.
#include "Mirren/Serialization/TextEncoding.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace Mirren::Serialization
{
namespace
{

constexpr char kNameSafeAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";
constexpr char kStandardAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPadding = '=';
constexpr uint64_t kGroupBytes = 3;
constexpr uint64_t kGroupChars = 4;
constexpr unsigned kSixBits = 0x3F;
constexpr int kBitsPerChar = 6;
// 4 characters per 3 bytes plus the terminator must fit a size_t.
constexpr uint64_t kMaxEncodableBytes = (SIZE_MAX - 1) / kGroupChars * kGroupBytes;
constexpr uint8_t kInvalidDigit = 0xFF;
// Bytes below this are control characters that XML text cannot hold as they are.
constexpr unsigned char kFirstPrintable = 32;
// "&#xHH;" without its terminator.
constexpr size_t kControlReferenceChars = 6;

// Encodes with the alphabet; a short last group gives 2 or 3 characters, padded with the
// padding character when there is one (0 for none). The allocation holds 4 x ceil(n / 3) + 1
// bytes and is zero past the text.
[[nodiscard]] char* Encode(const void* data, uint64_t size, const char* alphabet, char padding)
{
    if (data == nullptr)
        size = 0;
    if (size > kMaxEncodableBytes)
        return nullptr;
    const uint64_t groups = (size + kGroupBytes - 1) / kGroupBytes;
    auto text = std::make_unique<char[]>(groups * kGroupChars + 1);
    const auto* bytes = static_cast<const uint8_t*>(data);
    char* out = text.get();
    for (uint64_t index = 0; index < size; index += kGroupBytes)
    {
        const uint64_t present = size - index < kGroupBytes ? size - index : kGroupBytes;
        uint32_t bits = static_cast<uint32_t>(bytes[index]) << 16;
        if (present > 1)
            bits |= static_cast<uint32_t>(bytes[index + 1]) << 8;
        if (present > 2)
            bits |= bytes[index + 2];
        for (uint64_t digit = 0; digit < kGroupChars; ++digit)
        {
            const int shift = kBitsPerChar * static_cast<int>(kGroupChars - 1 - digit);
            if (digit <= present)
                *out++ = alphabet[(bits >> shift) & kSixBits];
            else if (padding != 0)
                *out++ = padding;
        }
    }
    return text.release();
}

[[nodiscard]] uint8_t DecodeDigit(char c) noexcept
{
    const void* found = c == 0 ? nullptr : std::memchr(kStandardAlphabet, c, 64);
    if (found == nullptr)
        return kInvalidDigit;
    return static_cast<uint8_t>(static_cast<const char*>(found) - kStandardAlphabet);
}

[[nodiscard]] bool IsHexDigit(char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of a character reference "&#x<hex digits>;" starting at text, 0 when text does not
// start with one.
[[nodiscard]] size_t GetCharacterReferenceLength(const char* text) noexcept
{
    if (text[0] != '&' || text[1] != '#' || text[2] != 'x')
        return 0;
    size_t length = 3;
    while (IsHexDigit(text[length]))
        ++length;
    if (length == 3 || text[length] != ';')
        return 0;
    return length + 1;
}

// The replacement of one byte, null when the byte is copied as it is.
[[nodiscard]] const char* GetEntity(char c) noexcept
{
    switch (c)
    {
    case '"':
        return "&quot;";
    case '\'':
        return "&apos;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '&':
        return "&amp;";
    default:
        return nullptr;
    }
}

// Walks the text once, handing each piece of output to emit(bytes, length).
template<class Emit>
void EscapeInto(const char* text, Emit&& emit)
{
    for (const char* position = text; *position != 0;)
    {
        if (const size_t referenceLength = GetCharacterReferenceLength(position))
        {
            emit(position, referenceLength);
            position += referenceLength;
            continue;
        }
        const auto byte = static_cast<unsigned char>(*position);
        if (byte < kFirstPrintable)
        {
            char reference[kControlReferenceChars + 1];
            std::snprintf(reference, sizeof(reference), "&#x%02X;", byte);
            emit(reference, kControlReferenceChars);
        }
        else if (const char* entity = GetEntity(*position))
        {
            emit(entity, std::strlen(entity));
        }
        else
        {
            emit(position, 1);
        }
        ++position;
    }
}

} // namespace

char* EncodeBase64(const void* data, uint64_t size)
{
    return Encode(data, size, kNameSafeAlphabet, 0);
}

char* EncodeStandardBase64(const void* data, uint64_t size)
{
    return Encode(data, size, kStandardAlphabet, kPadding);
}

bool DecodeStandardBase64(const char* text, void*& data, uint64_t& size)
{
    if (text == nullptr)
        return false;
    const size_t length = std::strlen(text);
    if (length % kGroupChars != 0)
        return false;
    size_t padding = 0;
    if (length > 0 && text[length - 1] == kPadding)
        padding = text[length - 2] == kPadding ? 2 : 1;
    const uint64_t decodedSize = length / kGroupChars * kGroupBytes - padding;
    auto bytes = decodedSize == 0 ? nullptr : std::make_unique<uint8_t[]>(decodedSize);
    uint64_t written = 0;
    for (size_t index = 0; index < length; index += kGroupChars)
    {
        uint32_t bits = 0;
        const bool isLastGroup = index + kGroupChars == length;
        const size_t digits = isLastGroup ? kGroupChars - padding : kGroupChars;
        for (size_t digit = 0; digit < kGroupChars; ++digit)
        {
            const uint8_t value = digit < digits ? DecodeDigit(text[index + digit]) : 0;
            if (value == kInvalidDigit)
                return false;
            bits = (bits << kBitsPerChar) | value;
        }
        for (size_t byte = 0; byte + 1 < digits; ++byte)
            bytes[written++] = static_cast<uint8_t>(bits >> (16 - 8 * byte));
    }
    data = bytes.release();
    size = decodedSize;
    return true;
}

char* EscapeXmlText(const char* text)
{
    if (text == nullptr || text[0] == 0)
        return nullptr;
    size_t length = 0;
    EscapeInto(text, [&length](const char*, size_t count) { length += count; });
    auto escaped = std::make_unique<char[]>(length + 1);
    char* out = escaped.get();
    EscapeInto(text,
               [&out](const char* bytes, size_t count)
               {
                   std::memcpy(out, bytes, count);
                   out += count;
               });
    *out = 0;
    return escaped.release();
}

} // namespace Mirren::Serialization
