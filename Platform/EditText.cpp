// The edit box's measures and word steps.
#include "Platform/EditText.h"

#include "Platform/CodePoints.h"
#include "Platform/ControlSupport.h"
#include "Platform/Font.h"
#include "Platform/FontFallback.h"

#include <cairo.h>
#include <hb.h>

#include <algorithm>
#include <string_view>

namespace Platform
{

namespace EditTextDetail
{

// Turns byte positions of a UTF-8 text into x coordinates and back, and finds word edges by
// sorting characters into three kinds. CEditMeasure keeps the offsets of the last font and text,
// and FindPosition searches them for the boundary nearest to x. The word functions first snap the
// position to a character start, then walk over runs of one kind with SkipForward and
// SkipBackward, which step by whole characters. They keep no state and need no font.
enum class CharacterKind
{
    Space,
    Word,
    Punctuation,
};

CharacterKind GetKind(char32_t character)
{
    // Unicode files the tab under control characters, which would otherwise end up as Punctuation
    // below.
    if (character == U'\t')
        return CharacterKind::Space;
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), character))
    {
    case HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR:
    case HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR:
    case HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR:
        return CharacterKind::Space;
    case HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER:
    case HB_UNICODE_GENERAL_CATEGORY_LETTER_NUMBER:
    case HB_UNICODE_GENERAL_CATEGORY_OTHER_NUMBER:
    // Underscores count as part of a word, so snake_case is one step.
    case HB_UNICODE_GENERAL_CATEGORY_CONNECT_PUNCTUATION:
    // Joiners inside a word, as in Persian and Indic words.
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
        return CharacterKind::Word;
    default:
        return CharacterKind::Punctuation;
    }
}

// The kind of the character that starts at position (not the end).
CharacterKind KindAt(const std::string& text, std::size_t position)
{
    // The position may not exceed text.size(), or substr throws.
    std::string_view rest = std::string_view(text).substr(position);
    return GetKind(ReadCodePoint(rest));
}

// Past the characters of the kind from position on.
std::size_t SkipForward(const std::string& text, std::size_t position, CharacterKind kind)
{
    // The size test comes first, since KindAt needs a character to read.
    while (position < text.size() && KindAt(text, position) == kind)
        position = NextCharacter(text, position);
    return position;
}

// Back over the characters of the kind before position.
std::size_t SkipBackward(const std::string& text, std::size_t position, CharacterKind kind)
{
    while (position > 0)
    {
        const std::size_t previous = PreviousCharacter(text, position);
        if (KindAt(text, previous) != kind)
            break;
        // Moves only once the character before is known to match, so the result is the start of
        // the run.
        position = previous;
    }
    return position;
}

} // namespace EditTextDetail

using namespace EditTextDetail;

const std::vector<double>& CEditMeasure::GetOffsets(GdiHandle font, const std::string& text)
{
    // A hit leaves the vector untouched, so references handed out earlier stay good until another
    // font or text is measured.
    if (isMeasured && font == measuredFont && text == measuredText)
        return offsets;
    // One pixel is enough: the context serves for measuring and nothing is drawn.
    cairo_surface_t* const scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* const context = cairo_create(scratch);
    // Without a usable font every offset is 0, but there are still text.size() + 1 of them, so
    // indexing by byte position holds.
    if (SelectFontIntoCairo(font, context))
        offsets = GetCaretOffsets(context, text);
    else
        offsets.assign(text.size() + 1, 0.0);
    cairo_destroy(context);
    cairo_surface_destroy(scratch);
    measuredFont = font;
    measuredText = text;
    isMeasured = true;
    return offsets;
}

std::size_t CEditMeasure::FindPosition(GdiHandle font, const std::string& text, double x)
{
    const std::vector<double>& at = GetOffsets(font, text);
    // The first position at or right of x, and the character boundary before it.
    const auto right = std::lower_bound(at.begin(), at.end(), x);
    // Right of the last offset the search gives text.size() + 1, hence the min.
    const std::size_t after = std::min(static_cast<std::size_t>(right - at.begin()), text.size());
    const std::size_t next = after < text.size() ? SnapToCharacter(text, after) : text.size();
    // A byte found inside a character snaps back to its start; the boundary after it is then the
    // right-hand candidate.
    const std::size_t following = next < after ? NextCharacter(text, next) : next;
    const std::size_t previous = following > 0 ? PreviousCharacter(text, following) : 0;
    // With offsets 0, 6, 12 for "ab" and x = 8, following is 2 and previous 1; 4 against 2 picks
    // 1. A tie goes to previous.
    return std::abs(at[following] - x) < std::abs(at[previous] - x) ? following : previous;
}

std::size_t NextWordStart(const std::string& text, std::size_t position)
{
    position = SnapToCharacter(text, position);
    if (position >= text.size())
        return text.size();
    const CharacterKind kind = KindAt(text, position);
    if (kind != CharacterKind::Space)
        position = SkipForward(text, position, kind);
    // In "foo, bar" position 1 goes to 3, as no space follows the word, and 3 goes past the comma
    // and the space to 5.
    return SkipForward(text, position, CharacterKind::Space);
}

std::size_t PreviousWordStart(const std::string& text, std::size_t position)
{
    position = SkipBackward(text, SnapToCharacter(text, position), CharacterKind::Space);
    // Only spaces, or nothing, stood before the position, so there is no run left to step over.
    if (position == 0)
        return 0;
    return SkipBackward(text, position, KindAt(text, PreviousCharacter(text, position)));
}

void FindWordAt(const std::string& text, std::size_t position, std::size_t& start,
                std::size_t& end)
{
    position = SnapToCharacter(text, position);
    if (position >= text.size())
        position = PreviousCharacter(text, text.size());
    // Must come before KindAt, as an empty text has no character to classify.
    if (text.empty())
    {
        start = end = 0;
        return;
    }
    const CharacterKind kind = KindAt(text, position);
    // In "ab  cd" position 2 gives the spaces, 2 to 4; position 6, the end, is moved to 5 and
    // gives 4 to 6.
    start = SkipBackward(text, position, kind);
    end = SkipForward(text, position, kind);
}

} // namespace Platform
