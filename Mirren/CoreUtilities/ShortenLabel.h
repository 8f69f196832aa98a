// Fits a label into a number of characters by removing first what carries least information:
// spaces, then punctuation, vowels, doubled letters and other lower-case letters.
#pragma once

#include "Mirren/Core/CharString.h"

namespace Mirren::CoreUtilities
{

// Returns label shortened to at most maxLength bytes; a label shorter than that comes back
// unchanged. When removing spaces is enough, only spaces go, the last ones first. Otherwise all
// spaces go and the words lose, in this order and until the label fits: punctuation other than
// parentheses (only when removePunctuation is set), lower-case vowels, the second of two equal
// lower-case letters (or punctuation marks), then the remaining lower-case letters (and
// punctuation), each pass from the first word to the last and from the end of each word. The
// first character of a word is kept by every pass but the punctuation pass. If the label still
// does not fit it is cut, never inside a UTF-8 character. A null label or a maxLength of 0 or
// less gives an empty text.
[[nodiscard]] Core::CCharString ShortenLabel(const char* label, int maxLength,
                                             bool removePunctuation);

} // namespace Mirren::CoreUtilities
