// Inside the window system: what the edit box knows of its text: where each caret position
// stands, measured once for a text and font, and where words begin and end. Not for use outside
// Platform.
#pragma once

#include "Platform/GdiTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Platform
{

// The caret offsets of a text in a font (GetCaretOffsets in FontFallback.h), kept until either
// changes, so that a click, a key or a repaint measures a text once however long it is.
class CEditMeasure
{
public:
    // The x of each byte position of the text (text.size() + 1 values), from the first
    // character's left edge.
    [[nodiscard]] const std::vector<double>& GetOffsets(GdiHandle font, const std::string& text);
    // The character boundary of the text nearest to x.
    [[nodiscard]] std::size_t FindPosition(GdiHandle font, const std::string& text, double x);

private:
    GdiHandle measuredFont = kNoGdiObject;
    std::string measuredText;
    std::vector<double> offsets{0.0};
    bool isMeasured = false;
};

// Word steps as Ctrl with the arrows takes them: forward past the rest of the word or the run of
// punctuation at the position and the spaces after it; back past the spaces before the position
// and the word or punctuation before them.
[[nodiscard]] std::size_t NextWordStart(const std::string& text, std::size_t position);
[[nodiscard]] std::size_t PreviousWordStart(const std::string& text, std::size_t position);
// The run of the same kind (word, punctuation or spaces) that holds the character at the
// position (the one before it at the end of the text), as a double click selects it.
void FindWordAt(const std::string& text, std::size_t position, std::size_t& start,
                std::size_t& end);

} // namespace Platform
