// Which entry names an XML document holds as they are, and the escaped form of all others.
#include "Mirren/Serialization/XmlEntryNames.h"

#include "Mirren/Core/CharString.h"

#include <cstring>

namespace Mirren::Serialization
{
namespace
{

// Why distinct names never share a stored name: a kept name never starts with the prefix and an
// escaped one always does; after the prefix, '-' always starts a three-byte "-HH" and every other
// byte stands for itself, so no code word is the start of another and the code reads back one
// way only.

constexpr char kEscapeByte = '-';
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr unsigned kNibbleBits = 4;
constexpr unsigned kNibbleMask = 0x0F;
// Bytes of multi-byte UTF-8 characters; the XML reader takes all of them as name bytes.
constexpr unsigned char kFirstNonAsciiByte = 0x80;
constexpr int kEscapedByteLength = 3;

[[nodiscard]] bool IsAsciiLetter(unsigned char byte) noexcept
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

[[nodiscard]] bool IsNameStartByte(unsigned char byte) noexcept
{
    return byte >= kFirstNonAsciiByte || IsAsciiLetter(byte) || byte == '_' || byte == ':';
}

[[nodiscard]] bool IsNameByte(unsigned char byte) noexcept
{
    return IsNameStartByte(byte) || (byte >= '0' && byte <= '9') || byte == '.' || byte == '-';
}

[[nodiscard]] bool AreNameBytes(const char* text) noexcept
{
    for (const char* position = text; *position != 0; ++position)
    {
        if (!IsNameByte(static_cast<unsigned char>(*position)))
            return false;
    }
    return true;
}

} // namespace

bool IsXmlEntryNameKept(const char* name) noexcept
{
    if (name == nullptr || !IsNameStartByte(static_cast<unsigned char>(name[0])))
        return false;
    if (std::strncmp(name, kXmlEntryNameEscapePrefix, sizeof(kXmlEntryNameEscapePrefix) - 1) == 0)
        return false;
    return AreNameBytes(name + 1);
}

const char* EncodeXmlEntryName(const char* name, Core::CCharString& storage)
{
    if (name == nullptr)
        return nullptr;
    if (IsXmlEntryNameKept(name))
        return name;
    storage = kXmlEntryNameEscapePrefix;
    for (const char* position = name; *position != 0; ++position)
    {
        const auto byte = static_cast<unsigned char>(*position);
        if (byte != kEscapeByte && IsNameByte(byte))
        {
            storage.Append(position, 1);
            continue;
        }
        const char escaped[kEscapedByteLength] = {kEscapeByte, kHexDigits[byte >> kNibbleBits],
                                                  kHexDigits[byte & kNibbleMask]};
        storage.Append(escaped, kEscapedByteLength);
    }
    return storage.c_str();
}

} // namespace Mirren::Serialization
