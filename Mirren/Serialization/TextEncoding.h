// Texts made from arbitrary bytes: Base64 that is safe as an entry or XML name, the standard
// Base64 of byte blocks in XML documents, and the escaping of text written into XML by hand.
// All functions keep no state; any thread may call them.
#pragma once

#include <cstdint>

namespace Mirren::Serialization
{

// Base64 over the alphabet A-Z, a-z, 0-9, '.', '_' without padding: n bytes give ceil(4n / 3)
// characters, letters, digits, '.' and '_' only, so the text can serve as an entry name and an
// XML name. Returns a new char[] text that the caller releases with delete[]; 0 bytes give "".
// Null data with a non-zero size is read as 0 bytes; a size whose text could not be addressed
// gives null.
[[nodiscard]] char* EncodeBase64(const void* data, uint64_t size);

// Standard Base64 (A-Z, a-z, 0-9, '+', '/', padded with '=' to groups of 4), without line
// breaks. Otherwise as EncodeBase64.
[[nodiscard]] char* EncodeStandardBase64(const void* data, uint64_t size);

// Decodes standard Base64: the text must consist of groups of 4 alphabet characters, '='
// allowed only as the last one or two characters. On success data receives a new uint8_t[]
// array (null for "") that the caller releases with delete[], and size its length; any other
// text (null included) fails with both outputs untouched.
[[nodiscard]] bool DecodeStandardBase64(const char* text, void*& data, uint64_t& size);

// Replaces what XML reserves: bytes below 32 become "&#xHH;" (two upper-case hexadecimal
// digits), '"' "&quot;", '\'' "&apos;", '<' "&lt;", '>' "&gt;" and '&' "&amp;". A character
// reference already in the text ("&#x" followed by hexadecimal digits and ';') is kept as it
// is. Other bytes, those of 128 and above included, are copied. Returns a new char[] text that
// the caller releases with delete[]; a null or empty text gives null.
[[nodiscard]] char* EscapeXmlText(const char* text);

} // namespace Mirren::Serialization
