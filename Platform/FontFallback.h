// Text on a cairo context in any script the machine has a font for: the characters that the
// context's font has no glyph for are drawn with a face of the machine's fonts that has one
// (FindFallbackFace in Font.h), at the same size and with the same options. Runs of characters
// take turns between the font and its stand-ins; each call leaves the context's face as it was.
#pragma once

#include <cairo.h>

#include <string_view>

namespace Platform
{

// Draws the UTF-8 text at the current point, which moves on past it, as cairo_show_text does.
void ShowText(cairo_t* context, std::string_view text);
// Adds the outlines of the text at the current point to the path, as cairo_text_path does.
void AddTextPath(cairo_t* context, std::string_view text);
// The extents of the text as ShowText draws it, as cairo_text_extents gives them.
void GetTextExtents(cairo_t* context, std::string_view text, cairo_text_extents_t& extents);

} // namespace Platform
