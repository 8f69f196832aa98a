// The rules for converting text between the framework's UTF-8 and the UTF-16 of the platform
// boundaries, applied the same way by every caller.
#pragma once

#include <string>
#include <string_view>

namespace Mirren::System
{

// Code pages understood by the code-page conversions. Any other number makes them fail.
// The system ANSI code page: Windows-1252 on this platform, also the fallback for text that is
// not valid UTF-8.
constexpr unsigned kCodePageANSI = 0;
constexpr unsigned kCodePageUTF8 = 65001;

// Conventions shared by the functions below, which report counts as the platform's own
// conversion calls do:
// - A count of -1 converts the text up to and including its terminating zero, and the result
//   includes that zero. Any other count converts exactly that many units and adds no terminator.
// - With a null output the function only measures: it returns the units the output needs.
// - Otherwise it returns the units written. When the output does not fit the capacity, nothing
//   is written past it: the result is 0 and the output is left as an empty, terminated text
//   (when the capacity is above 0). A capacity of 0 with an output therefore fails too.
// - 0 also stands for a null text, a count below -1, an empty counted text or a text too long
//   to count in an int; with an output and a capacity above 0 the output is then empty too.

// The input rule: text that is valid UTF-8 is decoded as such; text that is not (overlong forms,
// encoded surrogates, code points above U+10FFFF, truncated sequences, stray continuation bytes)
// is taken whole as text of the ANSI code page, never rejected, so that text from older files and
// programs still arrives readable. Code points above U+FFFF become surrogate pairs.
[[nodiscard]] int UTF8ToUTF16(const char* text, int byteCount, char16_t* out, int outCapacity);

// The output rule: an unpaired surrogate becomes U+FFFD, as the platform's own conversion
// without flags does, so that the UTF-8 result is always valid.
[[nodiscard]] int UTF16ToUTF8(const char16_t* text, int unitCount, char* out, int outCapacity);

// Decodes text of the given code page without the input rule's fallback. UTF-8 that is not
// valid has each maximal ill-formed subsequence replaced by one U+FFFD. The ANSI code page maps
// every byte. Fails (0) for any other code page.
[[nodiscard]] int CodePageToUTF16(unsigned codePage, const char* text, int byteCount, char16_t* out,
                                  int outCapacity);

// Encodes into the given code page. To UTF-8 this is the output rule. To the ANSI code page a
// character the code page cannot represent becomes '?' (one per character, surrogate pairs
// included); no look-alike is substituted. Fails (0) for any other code page.
[[nodiscard]] int UTF16ToCodePage(unsigned codePage, const char16_t* text, int unitCount, char* out,
                                  int outCapacity);

// The input and output rules on whole strings. A text too long to convert gives an empty result.
[[nodiscard]] std::u16string UTF8ToUTF16(std::string_view text);
[[nodiscard]] std::string UTF16ToUTF8(std::u16string_view text);

} // namespace Mirren::System
