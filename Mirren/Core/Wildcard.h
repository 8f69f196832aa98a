// Wildcard patterns on byte strings ('*' any run of bytes, '?' exactly one): file filters, skin
// and parameter name lists, and renaming a name that matched one pattern after another.
#pragma once

namespace Mirren::Core
{

class CCharString;

// True when text holds '*' or '?'; false for null.
[[nodiscard]] bool HasWildcards(const char* text) noexcept;

// True when the whole text matches the whole pattern: '?' matches exactly one byte, '*' any
// run of bytes, possibly empty; other bytes match themselves. The terminator byte ends text and
// pattern as the zero byte does, so "a;b" matches "a" with the terminator ';'. Unless
// isCaseSensitive, ASCII letters compare without case. A null text or pattern reads as "".
// The scan is greedy: on a mismatch the last '*' met takes one more byte and the scan goes on
// after it. It always ends (at most text length times pattern length steps) and never reads
// past either end.
[[nodiscard]] bool WildcardMatch(const char* text, const char* pattern, bool isCaseSensitive,
                                 char terminator = 0) noexcept;

// Renames a text that matched fromPattern (test it with WildcardMatch first): the result is
// toPattern with each wildcard replaced by the part of the text that the corresponding
// wildcard of fromPattern matched, so "dsp.ch1.gain" renamed from "dsp.*.gain" to "ui.*.knob"
// gives "ui.ch1.knob". The pieces of fromPattern between its wildcards are found at their first
// occurrence after the previous capture, except the last piece, which ends the text: each
// wildcard but the last captures as little as it can. Extra wildcards of toPattern become
// nothing; extra ones of fromPattern are dropped. isOneByte makes a wildcard that is followed
// by another one (or ends fromPattern) capture exactly one byte, as '?' does; otherwise of two
// adjacent wildcards the first captures nothing and one at the end captures the rest of the
// text. An empty fromPattern gives toPattern without its wildcards. Null texts read as "".
// A text that does not match gives pieces of toPattern and bytes of the text, never more.
[[nodiscard]] CCharString WildcardReplace(const char* text, const char* fromPattern,
                                          const char* toPattern, char wildcard, bool isOneByte);

} // namespace Mirren::Core
