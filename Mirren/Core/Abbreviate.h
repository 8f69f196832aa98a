// Shortening a text to a byte budget for a narrow display: known words replaced by short forms,
// inner vowels dropped, and a cut at the end as the last resort.
#pragma once

#include "Mirren/Core/CharString.h"

#include <vector>

namespace Mirren::Core
{

// A word and the short form that stands for it ("Frequency", "Freq").
struct CAbbreviation
{
    const char* word;
    const char* shortForm;
};

// The text when it has at most maxLength bytes; otherwise a shortened form of at most maxLength
// bytes (none for a maxLength below 1), made in this order, each step only while the text is
// still too long:
// 1. the replacements, in list order, every occurrence of a word's bytes by its short form
//    (a null list has none; entries with a null or empty word are skipped);
// 2. with dropInnerVowels, the lower-case ASCII vowels that do not start a word, from the end
//    of the text backwards;
// 3. bytes cut from the end, never inside a UTF-8 character.
// Any thread may call it.
[[nodiscard]] CCharString Abbreviate(const CCharString& text, int maxLength,
                                     const std::vector<CAbbreviation>* replacements,
                                     bool dropInnerVowels);

} // namespace Mirren::Core
