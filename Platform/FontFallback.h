// Text on a cairo context in any script the machine has a font for: the characters that the
// context's font has no glyph for are drawn with a face of the machine's fonts that has one
// (FindFallbackFace in Font.h), at the same size and with the same options. Runs of characters
// take turns between the font and its stand-ins; each call leaves the context's face as it was.
// Each run is shaped (TextShaping.h), so that letters join and take their contextual forms.
#pragma once

#include <cairo.h>

#include <string_view>
#include <vector>

namespace Platform
{

// Draws the UTF-8 text at the current point, which moves on past it, as cairo_show_text does.
void ShowText(cairo_t* context, std::string_view text);
// Adds the outlines of the text at the current point to the path, as cairo_text_path does.
void AddTextPath(cairo_t* context, std::string_view text);
// The extents of the text as ShowText draws it, as cairo_text_extents gives them.
void GetTextExtents(cairo_t* context, std::string_view text, cairo_text_extents_t& extents);
// Where a caret stands before each byte of the text and after its last (text.size() + 1 values,
// rising): the width of the characters before it as ShowText draws the whole text, in one pass.
// A byte inside a character or a cluster of characters stands where the cluster ends.
[[nodiscard]] std::vector<double> GetCaretOffsets(cairo_t* context, std::string_view text);

} // namespace Platform
