// Label shortening: which characters go first, and in which order the words are visited.
#include "Mirren/CoreUtilities/ShortenLabel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::CoreUtilities
{

namespace
{

// The punctuation of the "C" locale without the parentheses, which often hold a unit and read
// badly when one of them is gone. Bytes above 127 (parts of UTF-8 characters) are neither
// punctuation nor letters, so no pass takes a multi-byte character apart.
constexpr const char* kRemovablePunctuation = "!\"#$%&'*+,-./:;<=>?@[\\]^_`{|}~";
constexpr const char* kVowels = "aeiouy";

[[nodiscard]] bool IsIn(char c, const char* set) noexcept
{
    return c != 0 && std::strchr(set, c) != nullptr;
}

[[nodiscard]] bool IsPunctuation(char c) noexcept
{
    return IsIn(c, kRemovablePunctuation);
}

[[nodiscard]] bool IsLowerCaseLetter(char c) noexcept
{
    return c >= 'a' && c <= 'z';
}

[[nodiscard]] bool IsUTF8Continuation(char c) noexcept
{
    constexpr unsigned kContinuationMask = 0xC0;
    constexpr unsigned kContinuationBits = 0x80;
    return (static_cast<unsigned char>(c) & kContinuationMask) == kContinuationBits;
}

// Removes the characters of all words that the passes pick, within a budget of removals.
class CShortener
{
public:
    CShortener(std::vector<std::string> labelWords, int64_t removals, bool withPunctuation)
        : words(std::move(labelWords)), budget(removals), removePunctuation(withPunctuation)
    {
    }

    [[nodiscard]] std::string Shorten()
    {
        if (removePunctuation)
            RunPass([](const std::string& word, size_t i) { return IsPunctuation(word[i]); }, 0);
        RunPass([](const std::string& word, size_t i) { return IsIn(word[i], kVowels); }, 1);
        // Doubled letters become single.
        RunPass([this](const std::string& word, size_t i)
                { return word[i] == word[i - 1] && IsRemovableLetter(word[i]); },
                1);
        RemoveInnerThenLastLetters();
        return Join();
    }

private:
    [[nodiscard]] bool IsRemovableLetter(char c) const noexcept
    {
        return IsLowerCaseLetter(c) || (removePunctuation && IsPunctuation(c));
    }

    // The last character of a word goes only after all its inner ones: it often tells most.
    void RemoveInnerThenLastLetters()
    {
        const auto isRemovable = [this](const std::string& word, size_t i)
        { return IsRemovableLetter(word[i]); };
        for (std::string& word : words)
        {
            if (budget == 0)
                return;
            if (word.size() > 2)
                RemoveWhere(word, 1, word.size() - 2, isRemovable);
            if (word.size() >= 2)
                RemoveWhere(word, word.size() - 1, word.size() - 1, isRemovable);
        }
    }

    // Visits the words in order, each from its last character back to firstIndex.
    template<class Predicate>
    void RunPass(Predicate isRemovable, size_t firstIndex)
    {
        for (std::string& word : words)
        {
            if (budget == 0)
                return;
            if (word.size() > firstIndex)
                RemoveWhere(word, firstIndex, word.size() - 1, isRemovable);
        }
    }

    // Removes the characters from lastIndex back to firstIndex that isRemovable picks, while
    // budget remains. Going backwards keeps the indices still to visit valid.
    template<class Predicate>
    void RemoveWhere(std::string& word, size_t firstIndex, size_t lastIndex, Predicate isRemovable)
    {
        for (size_t i = lastIndex + 1; i-- > firstIndex && budget > 0;)
        {
            if (!isRemovable(word, i))
                continue;
            word.erase(i, 1);
            --budget;
        }
    }

    // The words without separators, cut by whatever budget the passes left.
    [[nodiscard]] std::string Join() const
    {
        std::string result;
        for (const std::string& word : words)
            result += word;
        if (budget == 0)
            return result;
        size_t keep =
            static_cast<size_t>(std::max<int64_t>(static_cast<int64_t>(result.size()) - budget, 0));
        while (keep > 0 && IsUTF8Continuation(result[keep]))
            --keep;
        result.resize(keep);
        return result;
    }

    std::vector<std::string> words;
    int64_t budget;
    const bool removePunctuation;
};

// Removes the last spaceRemovals spaces and keeps the others.
[[nodiscard]] std::string RemoveLastSpaces(const char* label, size_t length, int64_t spaceRemovals)
{
    std::string result(label, length);
    for (size_t i = length; i-- > 0 && spaceRemovals > 0;)
    {
        if (result[i] != ' ')
            continue;
        result.erase(i, 1);
        --spaceRemovals;
    }
    return result;
}

[[nodiscard]] std::vector<std::string> SplitWords(const char* label, size_t length)
{
    std::vector<std::string> words;
    size_t start = 0;
    while (start < length)
    {
        const char* space =
            static_cast<const char*>(std::memchr(label + start, ' ', length - start));
        const size_t end = space != nullptr ? static_cast<size_t>(space - label) : length;
        if (end > start)
            words.emplace_back(label + start, end - start);
        start = end + 1;
    }
    return words;
}

} // namespace

Core::CCharString ShortenLabel(const char* label, int maxLength, bool removePunctuation)
{
    if (label == nullptr)
        return Core::CCharString();
    const size_t length = std::strlen(label);
    const int64_t excess = static_cast<int64_t>(length) - maxLength;
    if (excess < 0)
        return Core::CCharString(label);
    const int64_t spaceCount = std::count(label, label + length, ' ');
    const int64_t removalsBeyondSpaces = excess - spaceCount;
    if (removalsBeyondSpaces <= 0)
        return Core::CCharString(RemoveLastSpaces(label, length, excess).c_str());
    CShortener shortener(SplitWords(label, length), removalsBeyondSpaces, removePunctuation);
    return Core::CCharString(shortener.Shorten().c_str());
}

} // namespace Mirren::CoreUtilities
