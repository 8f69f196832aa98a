// The framework's text: UTF-8 held as bytes with a terminating zero. Every operation works on
// bytes and compares them as unsigned values; numbers are read in the "C" locale.
#pragma once

#include "Mirren/Core/DynamicVector.h"

#include <cstdarg>

namespace Mirren::Core
{

// A text owned by value. The count includes the terminator, so a string whose count is below 2
// is empty whatever its buffer holds, and an empty string needs no buffer at all: c_str() then
// returns a shared "". Writers take allowShrink so that a string that is refilled again and again
// can keep its capacity. Buffers given to Adopt or returned by Detach and Duplicate are arrays of
// the byte allocator: new char[] and delete[].
// Not locked: one writer at a time, or several readers while nobody writes.
class CCharString : public TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier>
{
public:
    CCharString() noexcept = default;
    // Null gives an empty string without buffer.
    CCharString(const char* text);
    // adopt true: the string takes buffer (from new char[]) as its own; false: copies it.
    CCharString(char* buffer, bool adopt);
    // An empty source gives an empty string without buffer.
    CCharString(const CCharString& other);
    CCharString(CCharString&& other) noexcept = default;
    ~CCharString() override = default;

    CCharString& operator=(const CCharString& other);
    CCharString& operator=(CCharString&& other) noexcept = default;
    // Null empties the string and releases its buffer.
    CCharString& operator=(const char* text);

    void Assign(const CCharString& other, bool allowShrink = true);
    // Null empties the string, always with shrinking allowed.
    void Assign(const char* text, bool allowShrink = true);
    // The first n bytes of bytes, stopping early at a zero byte; n <= 0 or null bytes give "".
    void AssignBytes(const char* bytes, int n, bool allowShrink = true);

    // Never null: the shared "" when the string is empty.
    [[nodiscard]] const char* c_str() const noexcept { return count < 2 ? kEmptyText : data; }
    [[nodiscard]] int GetLength() const noexcept { return count <= 0 ? 0 : count - 1; }
    [[nodiscard]] bool IsEmpty() const noexcept { return count == 0 || data[0] == 0; }

    // Bytewise; a null text reads as "".
    [[nodiscard]] bool Equals(const CCharString& other) const noexcept;
    [[nodiscard]] bool Equals(const char* text) const noexcept;
    [[nodiscard]] bool Differs(const CCharString& other) const noexcept { return !Equals(other); }
    [[nodiscard]] bool Differs(const char* text) const noexcept { return !Equals(text); }
    // Unsigned bytewise order: the order of maps and sets keyed by strings.
    [[nodiscard]] bool IsLess(const CCharString& other) const noexcept;
    [[nodiscard]] bool operator==(const CCharString& other) const noexcept { return Equals(other); }
    [[nodiscard]] bool operator<(const CCharString& other) const noexcept { return IsLess(other); }

    // The byte at index for 0 <= index <= length (the terminator included); any other index
    // gives a pointer to a shared zero byte.
    [[nodiscard]] const char* GetCharAt(int index) const noexcept;

    // Appending an empty text changes nothing; other may be this string.
    void Append(const CCharString& other, bool allowShrink = true);
    // Null or "" changes nothing, not even the capacity.
    void Append(const char* text, bool allowShrink = true);
    // The first n bytes (stopping early at a zero byte) and a terminator, so appending 0 bytes
    // gives a string without buffer a terminator; a negative n changes nothing.
    void Append(const char* bytes, int n, bool allowShrink = true);

    // Releases the current buffer and takes buffer (from new char[]) as the text; null empties
    // the string and frees its buffer.
    void Adopt(char* buffer) noexcept;
    // The buffer (possibly null), which the caller releases with delete[]; the string is left
    // empty without buffer.
    [[nodiscard]] char* Detach() noexcept;
    // A new array of length + 1 bytes holding the text and its terminator (a single zero byte
    // for an empty string); the caller releases it with delete[].
    [[nodiscard]] char* Duplicate() const;

    void Clear(bool allowShrink = true) { SetCount(0, allowShrink); }
    // Makes the capacity hold at least n bytes of text and keeps the text; an empty string gets
    // a buffer holding its terminator.
    void Reserve(int n, bool allowShrink = true);
    // Cuts the text to max(n, 0) bytes when it is longer; otherwise nothing.
    void Truncate(int n, bool allowShrink = true);
    // ASCII letters only, as tolower does in the "C" locale: the bytes of multi-byte UTF-8
    // characters are left alone.
    void ToLower() noexcept;

    // First index >= start (a negative start reads as 0) whose byte is c, the terminator
    // position included; -1 when absent.
    [[nodiscard]] int FindChar(char c, int start = 0) const noexcept;
    // Last index <= start whose byte is c; a negative start or one beyond the length starts at
    // the terminator position; -1 when absent.
    [[nodiscard]] int ReverseFindChar(char c, int start = -1) const noexcept;
    // Index of the first occurrence of pattern at or after start (a negative start reads as 0);
    // -1 when absent, when pattern is null or when start is not below the length.
    [[nodiscard]] int Find(const char* pattern, int start = 0) const noexcept;
    // Non-overlapping occurrences, left to right; 0 for a null or "" pattern.
    [[nodiscard]] int CountOccurrences(const char* pattern) const noexcept;
    // Replaces every non-overlapping occurrence and returns how many there were; a null
    // replacement reads as "". A text that becomes empty loses its buffer.
    int ReplaceAll(const char* pattern, const char* replacement);
    // Inserts text before the byte at position; the length itself appends. Nothing happens for a
    // null text or a position outside 0..length.
    void Insert(const char* text, int position);

    // This string becomes bytes from..to inclusive of source (which may be this string); to of
    // -1 or beyond the last byte means the last byte; a negative from reads as 0. An empty range
    // or a from not below the source length makes this string empty.
    void AssignSubString(const CCharString& source, int from, int to, bool allowShrink = true);
    // The same, seen from the source, keeping the capacity of out.
    void GetSubString(int from, int to, CCharString& out) const;
    // This string becomes the first min(n, length) bytes of source; n <= 0 empties it.
    void AssignLeft(const CCharString& source, int n, bool allowShrink = true);

    // Replaces the text with the printf-style formatted text. The buffer grows to fit whatever
    // the arguments hold and never shrinks here, so a caller that reserved enough keeps its
    // buffer; arguments may point into this string. False, with an empty text, when the format
    // is null or cannot be formatted.
    bool Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool FormatArguments(const char* format, va_list arguments);

    // Parses a leading number in the "C" locale ('.' is the decimal separator whatever locale
    // the process uses). *out receives the value (0 when nothing was parsed); true when at least
    // one byte was consumed, so "12abc" reads as 12. A string without buffer, or a null out,
    // leaves *out unchanged and returns false.
    [[nodiscard]] bool ToDouble(double* out) const;
    // The same with a long integer in base (0 lets the prefix decide, as strtol does); values
    // beyond the int range are held at INT_MIN or INT_MAX. A null out returns false.
    [[nodiscard]] bool ToInt(int* out, int base = 10) const;

private:
    static constexpr char kEmptyText[1] = {};

    // Bytes that live in this string's own buffer would be freed or overwritten by the
    // reallocation that a write may do; writers copy such a source aside first.
    [[nodiscard]] bool IsInBuffer(const char* bytes) const noexcept;
    void AssignText(const char* bytes, int length, bool allowShrink);
    void AppendText(const char* bytes, int length, bool allowShrink);
    void InsertText(const char* text, int length, int position);
    void ReleaseBuffer() noexcept;
};

} // namespace Mirren::Core
