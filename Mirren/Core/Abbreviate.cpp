// Text shortened to a byte budget.
#include "Mirren/Core/Abbreviate.h"

#include <string>

namespace Mirren::Core
{
namespace AbbreviateDetail
{

bool IsLowerVowel(char c)
{
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

bool IsWordByte(char c)
{
    // Bytes of multi-byte characters belong to words.
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
}

void ApplyReplacements(CCharString& text, int maxLength,
                       const std::vector<CAbbreviation>& replacements)
{
    for (const CAbbreviation& entry : replacements)
    {
        if (text.GetLength() <= maxLength)
            return;
        if (entry.word == nullptr || entry.word[0] == '\0')
            continue;
        text.ReplaceAll(entry.word, entry.shortForm != nullptr ? entry.shortForm : "");
    }
}

// Walks from the last byte to the second, so that a vowel at the very start is kept too.
void DropInnerVowels(CCharString& text, int maxLength)
{
    std::string bytes(text.c_str());
    for (int i = static_cast<int>(bytes.size()) - 1; i > 0; --i)
    {
        if (static_cast<int>(bytes.size()) <= maxLength)
            break;
        if (IsLowerVowel(bytes[i]) && IsWordByte(bytes[i - 1]))
            bytes.erase(static_cast<std::size_t>(i), 1);
    }
    text = bytes.c_str();
}

// The largest length up to maxLength that does not end inside a UTF-8 character: the cut never
// falls just before a continuation byte.
int CharacterBoundaryAtOrBelow(const CCharString& text, int maxLength)
{
    const char* const bytes = text.c_str();
    int length = maxLength;
    while (length > 0 && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

} // namespace AbbreviateDetail

CCharString Abbreviate(const CCharString& text, int maxLength,
                       const std::vector<CAbbreviation>* replacements, bool dropInnerVowels)
{
    if (maxLength < 0)
        maxLength = 0;
    CCharString result(text);
    if (result.GetLength() <= maxLength)
        return result;
    if (replacements != nullptr)
        AbbreviateDetail::ApplyReplacements(result, maxLength, *replacements);
    if (dropInnerVowels && result.GetLength() > maxLength)
        AbbreviateDetail::DropInnerVowels(result, maxLength);
    if (result.GetLength() > maxLength)
        result.Truncate(AbbreviateDetail::CharacterBoundaryAtOrBelow(result, maxLength));
    return result;
}

} // namespace Mirren::Core
