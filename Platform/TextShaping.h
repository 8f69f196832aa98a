// Inside the window system: text shaped into glyphs with HarfBuzz, in the face set on a cairo
// context, so that the scripts that join or reorder their letters (Arabic, Indic) are drawn in
// the forms their fonts give them. Not for use outside Platform.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace Platform
{

// The glyphs of a text in one face, placed from the origin on, in the order they are drawn.
struct CShapedText
{
    std::vector<cairo_glyph_t> glyphs;
    // The byte of the text each glyph stands for (the first of its cluster).
    std::vector<std::size_t> clusters;
    // How far each glyph moves the next one on.
    std::vector<double> advances;
    // How far the text moves the current point.
    double advance = 0.0;
};

// Shapes the UTF-8 text in the context's face at its size: each stretch of one script in that
// script's direction (the stretches in the order of the text), with the characters around it as
// the context its letters join to. False when the face is not one that can be shaped (the text is
// then for cairo's own text calls).
[[nodiscard]] bool ShapeText(cairo_t* context, std::string_view text, CShapedText& shaped);

} // namespace Platform
