// Free functions on zero-terminated byte strings (UTF-8 held as bytes): comparison, search,
// whole-word lookup in separated lists, case and number reading in the "C" locale.
#pragma once

#include <cstdint>

namespace Mirren::Core
{

// None of these functions keeps state: any thread may call them on texts it alone touches.
// Indices and lengths are byte counts; "not found" is -1.

// Two nulls are equal; a null is unequal to any text, "" included; otherwise bytewise.
[[nodiscard]] bool StringEquals(const char* a, const char* b) noexcept;
// 0 for null.
[[nodiscard]] int StringLength(const char* text) noexcept;
[[nodiscard]] bool IsNullOrEmpty(const char* text) noexcept;
// A new array (new char[]) holding a copy of text, which the caller releases with delete[];
// null for null.
[[nodiscard]] char* StringDuplicate(const char* text);
// Makes slot own a copy of text (null for null) and releases the array it held before. Nothing
// happens when text is the pointer already in the slot; text may point inside the old array.
void SetOwnedString(char*& slot, const char* text);

// Index of the first occurrence of pattern at or after start; -1 when absent, when pattern is
// null or when start is not below the length (a null text has length 0). A negative start
// reads as 0. An empty pattern is found at start.
[[nodiscard]] int StringFind(const char* text, const char* pattern, int start) noexcept;
// First index >= start holding c, the terminator position included (so c == 0 finds the
// length); -1 for a null text, when absent or when start is beyond the terminator. A negative
// start reads as 0.
[[nodiscard]] int StringFindChar(const char* text, char c, int start) noexcept;
// When start is below the length: the first index >= start whose byte is one of chars, or the
// length when none is; otherwise -1. A null chars reads as "" and a negative start as 0.
[[nodiscard]] int StringFindFirstOf(const char* text, const char* chars, int start) noexcept;
// Last index holding c, scanning down from min(length, from) when from > 0, else from the
// terminator position; -1 for a null text or when absent.
[[nodiscard]] int StringReverseFindChar(const char* text, char c, int from) noexcept;
// Non-overlapping occurrences, left to right; 0 for a null text or a null or "" pattern.
[[nodiscard]] int StringCountOccurrences(const char* text, const char* pattern) noexcept;
// Number of leading bytes the two texts share; 0 when either is null.
[[nodiscard]] int StringCommonPrefixLength(const char* a, const char* b) noexcept;

// True when word occurs in text with the start of the text or the separator before it and the
// end of the text or the separator after it: whether "b" is an entry of the list "a;b;c".
// Occurrences are searched left to right without overlapping. False for a null or "" word or a
// null text.
[[nodiscard]] bool ContainsWholeWord(const char* word, const char* text, char separator) noexcept;

// ASCII letters only, as the "C" locale does: the bytes of multi-byte UTF-8 characters and the
// rest of the text stay as they are, whatever locale the process uses. Nothing for null.
void StringToUpper(char* text) noexcept;
// Upper-cases the first byte only (ASCII, as above); nothing for null or "".
void CapitalizeFirst(char* text) noexcept;

// Reads a leading real number in the "C" locale ('.' is the decimal separator whatever locale
// the process uses), as strtod does: leading blanks, sign, exponent, "inf" and "nan". *out
// receives the value (0 when nothing was read). Returns the bytes consumed, 0 when nothing was
// read, so "12abc" reads as 12 with 2 bytes. A null text or out returns 0 and leaves *out.
[[nodiscard]] int StringToDouble(const char* text, double* out);
// The same for an integer in base (0 lets a prefix decide, as strtol does). Values beyond the
// int32 range are held at INT32_MIN or INT32_MAX.
[[nodiscard]] int StringToInt(const char* text, int32_t* out, int base);

} // namespace Mirren::Core
