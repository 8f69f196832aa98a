// The framework's text: byte operations over a zero-terminated buffer that grows by half its size.
#include "Mirren/Core/CharString.h"

#include "Mirren/Core/NumberText.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

namespace Mirren::Core
{

namespace
{

// A count includes the terminator and is an int32, so the longest text is one byte shorter than
// the largest count; a longer one cannot be held and is refused like any failed allocation.
constexpr int64_t kMaxLength = INT_MAX - 1;

// Callers add lengths as int64_t before they come here, so a sum beyond the int range arrives
// intact and is refused before the string's own buffer is touched. Adding 1 for the terminator to
// the result cannot overflow.
[[nodiscard]] int CheckedLength(int64_t length)
{
    if (length > kMaxLength)
        throw std::bad_alloc();
    return static_cast<int>(length);
}

[[nodiscard]] int CheckedLength(const char* text)
{
    return CheckedLength(static_cast<int64_t>(std::strlen(text)));
}

// A private copy of bytes that lie in a buffer about to be reallocated.
[[nodiscard]] std::unique_ptr<char[]> CopyAside(const char* bytes, int length)
{
    std::unique_ptr<char[]> copy(new char[static_cast<size_t>(length) + 1]);
    std::memcpy(copy.get(), bytes, static_cast<size_t>(length));
    // The bytes may be a piece from the middle of a text, as AssignSubString passes them, with no
    // zero of their own behind them.
    copy[static_cast<size_t>(length)] = 0;
    return copy;
}

// Most formatted texts are short: they are formatted on the stack first, and only a longer text
// costs a second formatting pass into an array of its exact size.
constexpr size_t kFormatScratchBytes = 256;

// va_end for a copied argument list on every path out, exceptions included.
class CArgumentsCopy
{
public:
    explicit CArgumentsCopy(va_list source) { va_copy(list, source); }
    ~CArgumentsCopy() { va_end(list); }
    CArgumentsCopy(const CArgumentsCopy&) = delete;
    CArgumentsCopy& operator=(const CArgumentsCopy&) = delete;

    // Good for one formatting pass: vsnprintf consumes the list, and a further pass would need
    // another copy.
    va_list list;
};

} // namespace

CCharString::CCharString(const char* text)
{
    Assign(text, true);
}

// With adopt set the string takes over the buffer itself, which must come from new char[] because
// it is later freed with delete[]. Otherwise the text is copied and the buffer stays the caller's.
CCharString::CCharString(char* buffer, bool adopt)
{
    if (adopt)
        Adopt(buffer);
    else
        Assign(buffer, true);
}

// The base starts empty instead of being copied, so spare capacity is not inherited. An empty
// source leaves the new string without a buffer.
CCharString::CCharString(const CCharString& other) : TDynamicVector()
{
    if (other.GetLength() > 0)
        AssignText(other.c_str(), other.GetLength(), true);
}

CCharString& CCharString::operator=(const CCharString& other)
{
    Assign(other, true);
    return *this;
}

CCharString& CCharString::operator=(const char* text)
{
    Assign(text, true);
    return *this;
}

void CCharString::Assign(const CCharString& other, bool allowShrink)
{
    if (this == &other)
        return;
    AssignText(other.c_str(), other.GetLength(), allowShrink);
}

void CCharString::Assign(const char* text, bool allowShrink)
{
    // Null drops the count to 0, terminator included, whereas an empty text goes through
    // AssignText and leaves a count of 1.
    if (text == nullptr)
    {
        SetCount(0, true);
        return;
    }
    AssignText(text, CheckedLength(text), allowShrink);
}

// Takes at most n bytes and stops at the first zero among them, so the bytes need no terminator.
// Null or an n of 0 or less assigns the empty text.
void CCharString::AssignBytes(const char* bytes, int n, bool allowShrink)
{
    if (bytes == nullptr || n <= 0)
    {
        AssignText(kEmptyText, 0, allowShrink);
        return;
    }
    AssignText(bytes, static_cast<int>(strnlen(bytes, static_cast<size_t>(n))), allowShrink);
}

bool CCharString::Equals(const CCharString& other) const noexcept
{
    const int length = GetLength();
    return length == other.GetLength() &&
           std::memcmp(c_str(), other.c_str(), static_cast<size_t>(length)) == 0;
}

// A null text equals an empty string.
bool CCharString::Equals(const char* text) const noexcept
{
    return std::strcmp(c_str(), text == nullptr ? kEmptyText : text) == 0;
}

bool CCharString::IsLess(const CCharString& other) const noexcept
{
    // strcmp compares the bytes as unsigned char.
    return std::strcmp(c_str(), other.c_str()) < 0;
}

const char* CCharString::GetCharAt(int index) const noexcept
{
    // An index equal to the length is accepted and gives the terminator, so callers can step to
    // the end of the text. Anything outside that range gives an empty text, never null.
    if (index < 0 || index > GetLength())
        return kEmptyText;
    return c_str() + index;
}

void CCharString::Append(const CCharString& other, bool allowShrink)
{
    const int length = other.GetLength();
    if (length == 0)
        return;
    AppendText(other.c_str(), length, allowShrink);
}

void CCharString::Append(const char* text, bool allowShrink)
{
    if (text == nullptr || text[0] == 0)
        return;
    AppendText(text, CheckedLength(text), allowShrink);
}

void CCharString::Append(const char* bytes, int n, bool allowShrink)
{
    if (n < 0)
        return;
    const int length =
        bytes == nullptr ? 0 : static_cast<int>(strnlen(bytes, static_cast<size_t>(n)));
    // Zero bytes still pass through AppendText, which leaves a terminated buffer behind even if
    // there was none; the overloads above return early instead.
    AppendText(length == 0 ? kEmptyText : bytes, length, allowShrink);
}

void CCharString::Adopt(char* buffer) noexcept
{
    // Adopting the buffer already held must not delete it; the count is then just measured again,
    // which suits a caller that wrote into the buffer directly.
    if (buffer != data)
        delete[] data;
    data = buffer;
    // The length of a foreign buffer is what strlen says; it was checked by its producer.
    count = buffer == nullptr ? 0 : static_cast<int>(std::strlen(buffer)) + 1;
    capacity = count;
}

// The caller becomes the owner and must free the result with delete[]. It is null when the string
// had no buffer; the string is empty afterwards and can be used again.
char* CCharString::Detach() noexcept
{
    char* const buffer = std::exchange(data, nullptr);
    count = 0;
    capacity = 0;
    return buffer;
}

// Unlike Detach this leaves the string as it is and never returns null: an empty string yields one
// zero byte. The caller frees the copy with delete[].
char* CCharString::Duplicate() const
{
    const size_t bytes = static_cast<size_t>(GetLength()) + 1;
    char* const copy = new char[bytes];
    std::memcpy(copy, c_str(), bytes);
    return copy;
}

void CCharString::Reserve(int n, bool allowShrink)
{
    const int oldLength = GetLength();
    // Reserving less than the text holds must not cut it: a shrinking reallocation keeps only
    // what fits, and the text is part of what is kept.
    const int reservedLength = std::max(n, oldLength);
    SetCount(CheckedLength(static_cast<int64_t>(reservedLength) + 1), allowShrink);
    // The first call obtains the room and this one puts the count back to the text, without
    // allowing a shrink that could give the room away again.
    SetCount(oldLength + 1, false);
    // An empty string may have had no buffer until now, so its terminator has to be written; a
    // longer text brought its own along.
    if (oldLength == 0)
        data[0] = 0;
}

void CCharString::Truncate(int n, bool allowShrink)
{
    const int length = std::max(n, 0);
    if (length >= GetLength())
        return;
    data[length] = 0;
    SetCount(length + 1, allowShrink);
}

void CCharString::ToLower() noexcept
{
    // Only the ASCII letters A to Z change. Bytes of multi-byte characters lie outside that range
    // and stay as they are.
    const int length = GetLength();
    for (int index = 0; index < length; ++index)
    {
        if (data[index] >= 'A' && data[index] <= 'Z')
            data[index] = static_cast<char>(data[index] - 'A' + 'a');
    }
}

int CCharString::FindChar(char c, int start) const noexcept
{
    const int length = GetLength();
    const char* const text = c_str();
    // The terminator is searched too, so looking for 0 finds the length. A negative start means
    // the beginning, and one beyond the length finds nothing.
    for (int index = std::max(start, 0); index <= length; ++index)
    {
        if (text[index] == c)
            return index;
    }
    return -1;
}

int CCharString::ReverseFindChar(char c, int start) const noexcept
{
    const int length = GetLength();
    const char* const text = c_str();
    // A start outside the text means the end, so -1 searches the whole string backwards, beginning
    // with the terminator.
    const int first = start < 0 || start > length ? length : start;
    for (int index = first; index >= 0; --index)
    {
        if (text[index] == c)
            return index;
    }
    return -1;
}

int CCharString::Find(const char* pattern, int start) const noexcept
{
    const int from = std::max(start, 0);
    // A start at or beyond the end finds nothing, even for an empty pattern; within the text an
    // empty pattern matches at the start position itself.
    if (pattern == nullptr || from >= GetLength())
        return -1;
    const char* const text = c_str();
    const char* const match = std::strstr(text + from, pattern);
    return match == nullptr ? -1 : static_cast<int>(match - text);
}

int CCharString::CountOccurrences(const char* pattern) const noexcept
{
    if (pattern == nullptr || pattern[0] == 0)
        return 0;
    const size_t patternLength = std::strlen(pattern);
    int occurrences = 0;
    // The search resumes behind each match, so overlapping matches count once: "aa" occurs once in
    // "aaa". ReplaceAll sizes its array by this count and must step through the matches in the
    // same way.
    for (const char* match = std::strstr(c_str(), pattern); match != nullptr;
         match = std::strstr(match + patternLength, pattern))
    {
        ++occurrences;
    }
    return occurrences;
}

int CCharString::ReplaceAll(const char* pattern, const char* replacement)
{
    const int occurrences = CountOccurrences(pattern);
    if (occurrences == 0)
        return 0;
    if (replacement == nullptr)
        replacement = kEmptyText;
    const int oldLength = GetLength();
    const int64_t patternLength = static_cast<int64_t>(std::strlen(pattern));
    const int64_t replacementLength = static_cast<int64_t>(std::strlen(replacement));
    // Replacing "-" by "::" in "a-b-c" gives 5 + 2 * (2 - 1) = 7. The product is formed in 64
    // bits, and a result that is too long throws while the string is still unchanged.
    const int newLength =
        CheckedLength(oldLength + occurrences * (replacementLength - patternLength));
    // Reached when matches cover the whole text and the replacement is empty, such as "ab" removed
    // from "abab". The string then ends up without a buffer.
    if (newLength == 0)
    {
        ReleaseBuffer();
        return occurrences;
    }
    // The old buffer stays alive until the end: pattern and replacement may point into it.
    std::unique_ptr<char[]> newData(new char[static_cast<size_t>(newLength) + 1]);
    const char* const text = data;
    char* out = newData.get();
    int64_t position = 0;
    for (const char* match = std::strstr(text, pattern); match != nullptr;)
    {
        const int64_t matchIndex = match - text;
        // Copies the untouched text between the previous match and this one. In "a-b-c" the first
        // round writes "a" and the replacement and sets position to 2; the second writes "b" and
        // the replacement and sets it to 4.
        std::memcpy(out, text + position, static_cast<size_t>(matchIndex - position));
        out += matchIndex - position;
        std::memcpy(out, replacement, static_cast<size_t>(replacementLength));
        out += replacementLength;
        position = matchIndex + patternLength;
        match = position < oldLength ? std::strstr(text + position, pattern) : nullptr;
    }
    // The rest behind the last match, with the terminator: for "a-b-c" that is 5 - 4 + 1 = 2
    // bytes, "c" and the zero.
    std::memcpy(out, text + position, static_cast<size_t>(oldLength - position) + 1);
    ReplaceArray(newData.release(), newLength + 1);
    count = newLength + 1;
    return occurrences;
}

void CCharString::Insert(const char* text, int position)
{
    // A position equal to the length is valid and appends. A null text or a position outside the
    // string changes nothing.
    if (text == nullptr || position < 0 || position > GetLength())
        return;
    InsertText(text, CheckedLength(text), position);
}

// Both ends are inclusive: from 1 to 3 of "hello" is "ell". The source may be this string itself,
// since AssignText copies overlapping bytes aside first.
void CCharString::AssignSubString(const CCharString& source, int from, int to, bool allowShrink)
{
    const int length = source.GetLength();
    const int first = std::max(from, 0);
    // A to of -1 means the last character, as does one past the end. Other negative values stay as
    // they are and fall below first, which clears the string.
    const int last = to == -1 || to >= length ? length - 1 : to;
    if (first >= length || last < first)
    {
        Clear(allowShrink);
        return;
    }
    AssignText(source.c_str() + first, last - first + 1, allowShrink);
}

void CCharString::GetSubString(int from, int to, CCharString& out) const
{
    out.AssignSubString(*this, from, to, false);
}

void CCharString::AssignLeft(const CCharString& source, int n, bool allowShrink)
{
    const int length = std::min(n, source.GetLength());
    if (length <= 0)
    {
        Clear(allowShrink);
        return;
    }
    AssignText(source.c_str(), length, allowShrink);
}

bool CCharString::Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool formatted = FormatArguments(format, arguments);
    va_end(arguments);
    return formatted;
}

bool CCharString::FormatArguments(const char* format, va_list arguments)
{
    if (format == nullptr)
    {
        Clear(false);
        return false;
    }
    // The text is formatted outside this string's buffer and copied in afterwards: the arguments
    // may point into the buffer, and the buffer may be smaller than the text.
    CArgumentsCopy retry(arguments);
    char scratch[kFormatScratchBytes];
    // vsnprintf returns the length the full text needs, not what it wrote. Up to 255 characters
    // fit beside the terminator; from 256 on the text in scratch is cut off and the second pass is
    // needed.
    const int length = std::vsnprintf(scratch, sizeof scratch, format, arguments);
    if (length < 0)
    {
        Clear(false);
        return false;
    }
    if (static_cast<size_t>(length) < sizeof scratch)
    {
        // The length is measured again because a %c argument of 0 puts a zero inside the output;
        // the string ends at the first one, so that its count agrees with strlen.
        AssignText(scratch, static_cast<int>(strnlen(scratch, sizeof scratch)), false);
        return true;
    }
    const size_t bytes = static_cast<size_t>(CheckedLength(length)) + 1;
    const std::unique_ptr<char[]> text(new char[bytes]);
    // The first pass consumed arguments, so this one reads the copy taken before it.
    std::vsnprintf(text.get(), bytes, format, retry.list);
    AssignText(text.get(), static_cast<int>(strnlen(text.get(), bytes)), false);
    return true;
}

bool CCharString::ToDouble(double* out) const
{
    // Without a buffer the result is false and out keeps its value. Otherwise out is written even
    // when no number was found.
    if (out == nullptr || data == nullptr)
        return false;
    const char* const text = c_str();
    const char* end = text;
    *out = ParseDoubleInCLocale(text, &end);
    return end != text;
}

// True when the parser moved past the start of the text; what follows the number is not checked. A
// non-null out is written even when the result is false, and values outside the int range are
// clamped to its limits.
bool CCharString::ToInt(int* out, int base) const
{
    if (out == nullptr)
        return false;
    const char* const text = c_str();
    const char* end = text;
    const long value = ParseLongInCLocale(text, &end, base);
    *out = static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
    return end != text;
}

bool CCharString::IsInBuffer(const char* bytes) const noexcept
{
    // std::less gives a total order even for pointers into different arrays.
    const std::less<const char*> before;
    // The range runs to the capacity, not the count, because a reallocation frees the whole block.
    return data != nullptr && !before(bytes, data) && before(bytes, data + capacity);
}

void CCharString::AssignText(const char* bytes, int length, bool allowShrink)
{
    // SetCount may free or move the buffer before the bytes are read, so bytes from inside it are
    // copied first. The nested call gets a pointer outside the buffer and therefore does not
    // recurse again.
    if (IsInBuffer(bytes))
    {
        const std::unique_ptr<char[]> copy = CopyAside(bytes, length);
        AssignText(copy.get(), length, allowShrink);
        return;
    }
    SetCount(length + 1, allowShrink);
    std::memcpy(data, bytes, static_cast<size_t>(length));
    data[length] = 0;
}

void CCharString::AppendText(const char* bytes, int length, bool allowShrink)
{
    if (IsInBuffer(bytes))
    {
        const std::unique_ptr<char[]> copy = CopyAside(bytes, length);
        AppendText(copy.get(), length, allowShrink);
        return;
    }
    const int oldLength = GetLength();
    // The sum is checked before SetCount, so a text that would grow too long throws and leaves the
    // string unchanged.
    const int newLength = CheckedLength(static_cast<int64_t>(oldLength) + length);
    SetCount(newLength + 1, allowShrink);
    std::memcpy(data + oldLength, bytes, static_cast<size_t>(length));
    data[newLength] = 0;
}

void CCharString::InsertText(const char* text, int length, int position)
{
    if (IsInBuffer(text))
    {
        const std::unique_ptr<char[]> copy = CopyAside(text, length);
        InsertText(copy.get(), length, position);
        return;
    }
    const int oldLength = GetLength();
    const int newLength = CheckedLength(static_cast<int64_t>(oldLength) + length);
    SetCount(newLength + 1, false);
    // The tail moves up first, and with memmove because its old and new places can overlap.
    // Inserting "cd" at 2 into "abef" moves "ef" from 2 to 4, then fills 2 and 3. The old
    // terminator is not moved; it is written anew below.
    std::memmove(data + position + length, data + position,
                 static_cast<size_t>(oldLength - position));
    std::memcpy(data + position, text, static_cast<size_t>(length));
    data[newLength] = 0;
}

// Returns the string to the state without a buffer, where data is null and count and capacity are
// 0, the same state Detach leaves.
void CCharString::ReleaseBuffer() noexcept
{
    ReplaceArray(nullptr, 0);
    count = 0;
    capacity = 0;
}

} // namespace Mirren::Core
