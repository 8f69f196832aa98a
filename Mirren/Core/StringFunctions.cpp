// Free functions on zero-terminated byte strings: comparison, search, case and "C"-locale numbers.
#include "Mirren/Core/StringFunctions.h"

#include "Mirren/Core/NumberText.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Mirren::Core
{

namespace
{

// Tells whether the wordLength bytes at index stand alone between separators or text ends. The
// caller passes an index where the word really occurs, so the byte after it is at worst the
// terminator.
[[nodiscard]] bool IsWholeOccurrence(const char* text, int index, int wordLength,
                                     char separator) noexcept
{
    // The test for index 0 comes first, so that the byte before the text is never read.
    const bool isStartBounded = index == 0 || text[index - 1] == separator;
    const char after = text[index + wordLength];
    const bool isEndBounded = after == 0 || after == separator;
    return isStartBounded && isEndBounded;
}

// Case of the "C" locale: toupper of the process locale could rewrite the bytes of multi-byte
// UTF-8 characters under a single-byte locale.
[[nodiscard]] char ToUpperAscii(char c) noexcept
{
    // Bytes of multi-byte characters lie outside 'a' to 'z' whether char is signed or not, so they
    // pass through.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Both pointers must lie in the same text, end at or after text.
[[nodiscard]] int ConsumedBytes(const char* text, const char* end) noexcept
{
    return static_cast<int>(end - text);
}

} // namespace

bool StringEquals(const char* a, const char* b) noexcept
{
    if (a == b)
        return true;
    // Two nulls have already returned true, so exactly one is null here; strcmp must not see it.
    if (a == nullptr || b == nullptr)
        return false;
    return std::strcmp(a, b) == 0;
}

int StringLength(const char* text) noexcept
{
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

bool IsNullOrEmpty(const char* text) noexcept
{
    return text == nullptr || text[0] == 0;
}

char* StringDuplicate(const char* text)
{
    if (text == nullptr)
        return nullptr;
    // The extra byte is the terminator, which the copy below takes along.
    const size_t bytes = std::strlen(text) + 1;
    char* const copy = new char[bytes];
    std::memcpy(copy, text, bytes);
    return copy;
}

void SetOwnedString(char*& slot, const char* text)
{
    if (text == slot)
        return;
    // Copied before the old array goes: text may point into it.
    std::unique_ptr<char[]> previous(slot);
    slot = StringDuplicate(text);
}

int StringFind(const char* text, const char* pattern, int start) noexcept
{
    const int from = std::max(start, 0);
    // A null text has length 0 and from is at least 0, so this also keeps null away from strstr.
    if (pattern == nullptr || from >= StringLength(text))
        return -1;
    const char* const match = std::strstr(text + from, pattern);
    return match == nullptr ? -1 : ConsumedBytes(text, match);
}

int StringFindChar(const char* text, char c, int start) noexcept
{
    const int from = std::max(start, 0);
    const int length = StringLength(text);
    // Unlike in StringFind, from may equal the length: the terminator is searchable too.
    if (text == nullptr || from > length)
        return -1;
    // The added 1 takes in the terminator: in "abc" from 1, three bytes are searched, and c == 0
    // gives 3.
    const void* const match = std::memchr(text + from, c, static_cast<size_t>(length - from) + 1);
    return match == nullptr ? -1 : ConsumedBytes(text, static_cast<const char*>(match));
}

int StringFindFirstOf(const char* text, const char* chars, int start) noexcept
{
    const int from = std::max(start, 0);
    const int length = StringLength(text);
    if (from >= length)
        return -1;
    if (chars == nullptr)
        return length;
    // strcspn counts the bytes before the first hit, or up to the terminator, so no hit gives the
    // length. For "ab,c" with chars "," and start 1 it counts 1, giving 2.
    return from + static_cast<int>(std::strcspn(text + from, chars));
}

int StringReverseFindChar(const char* text, char c, int from) noexcept
{
    if (text == nullptr)
        return -1;
    const int length = StringLength(text);
    // A from of 0 means the whole text, not index 0: looking for '/' in "a/b/c", from 0 gives 3
    // and from 2 gives 1.
    const int first = from > 0 ? std::min(length, from) : length;
    for (int index = first; index >= 0; --index)
    {
        if (text[index] == c)
            return index;
    }
    return -1;
}

int StringCountOccurrences(const char* text, const char* pattern) noexcept
{
    // An empty pattern would match without advancing, and the loop below would never end.
    if (text == nullptr || IsNullOrEmpty(pattern))
        return 0;
    const size_t patternLength = std::strlen(pattern);
    int occurrences = 0;
    // Resuming behind each match keeps matches apart: "aa" counts once in "aaa", twice in "aaaa".
    for (const char* match = std::strstr(text, pattern); match != nullptr;
         match = std::strstr(match + patternLength, pattern))
    {
        ++occurrences;
    }
    return occurrences;
}

int StringCommonPrefixLength(const char* a, const char* b) noexcept
{
    if (a == nullptr || b == nullptr)
        return 0;
    int length = 0;
    // Only a needs the terminator test: if b ends first, its 0 differs from a's byte.
    while (a[length] != 0 && a[length] == b[length])
        ++length;
    return length;
}

bool ContainsWholeWord(const char* word, const char* text, char separator) noexcept
{
    if (IsNullOrEmpty(word) || text == nullptr)
        return false;
    const int wordLength = StringLength(word);
    const int textLength = StringLength(text);
    if (textLength < wordLength)
        return false;
    // An occurrence that is not whole is skipped entirely: the next search starts after it.
    for (int position = 0; position < textLength;)
    {
        // For "b" in "ab;b" and ';', the match at 1 follows an 'a' and is rejected; the search
        // resumes at 2 and accepts the one at 3.
        const int index = StringFind(text, word, position);
        if (index < 0)
            return false;
        if (IsWholeOccurrence(text, index, wordLength, separator))
            return true;
        position = index + wordLength;
    }
    return false;
}

void StringToUpper(char* text) noexcept
{
    if (text == nullptr)
        return;
    for (char* byte = text; *byte != 0; ++byte)
        *byte = ToUpperAscii(*byte);
}

void CapitalizeFirst(char* text) noexcept
{
    if (IsNullOrEmpty(text))
        return;
    text[0] = ToUpperAscii(text[0]);
}

int StringToDouble(const char* text, double* out)
{
    if (text == nullptr || out == nullptr)
        return 0;
    // Starting at text makes the count 0 unless the parser moves end.
    const char* end = text;
    *out = ParseDoubleInCLocale(text, &end);
    return ConsumedBytes(text, end);
}

int StringToInt(const char* text, int32_t* out, int base)
{
    if (text == nullptr || out == nullptr)
        return 0;
    const char* end = text;
    // Read as long and clamped before narrowing: where long has 64 bits, 3000000000 becomes
    // 2147483647, while a bare cast would wrap to -1294967296.
    const long value = ParseLongInCLocale(text, &end, base);
    *out = static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
    return ConsumedBytes(text, end);
}

} // namespace Mirren::Core
