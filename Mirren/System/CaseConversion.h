// Upper- and lower-case forms of UTF-8 text for every script, not only ASCII, so that names
// compare and display the same whatever language they are written in.
#pragma once

namespace Mirren::System
{

// The text with each character mapped to its lower (upper) case by the Unicode simple case
// mapping: one character for one, so "ß" stays "ß" in upper case and "Σ" always becomes "σ".
// Text that is not valid UTF-8 is read as ANSI text (see UTF8.h); the result is always UTF-8.
// Returns a new array that the caller releases with delete[], or null for a null text.
[[nodiscard]] char* ToLowerCase(const char* text);
[[nodiscard]] char* ToUpperCase(const char* text);

} // namespace Mirren::System
