// Entry names as XML attribute and element names: names a document can hold are stored as they
// are, so existing documents keep reading; every other name is stored in a reversible escaped form.
#pragma once

namespace Mirren::Core
{
class CCharString;
}

namespace Mirren::Serialization
{

// The first bytes of every escaped name. A name that begins with them is escaped as well, so an
// escaped name can never be mistaken for a name stored as it is.
inline constexpr char kXmlEntryNameEscapePrefix[] = "_-";

// True when name is stored as it is: not empty, a name the XML reader accepts (a first byte that
// is an ASCII letter, '_', ':' or any byte of 128 and above; further bytes may also be ASCII
// digits, '.' and '-'), and not beginning with kXmlEntryNameEscapePrefix. Null gives false.
[[nodiscard]] bool IsXmlEntryNameKept(const char* name) noexcept;

// The attribute or element name under which the entry name is stored. A kept name is returned
// itself and storage is left alone. Any other name (the empty name included) is written to
// storage as kXmlEntryNameEscapePrefix followed by the name's bytes, where every byte that is not
// an XML name byte, and every '-', becomes '-' and two upper-case hexadecimal digits; the result
// is storage.c_str(). Distinct names always give distinct results, and every result is an XML
// name. Null gives null. Any thread may call it.
[[nodiscard]] const char* EncodeXmlEntryName(const char* name, Core::CCharString& storage);

} // namespace Mirren::Serialization
