// A picture whose two halves tell how it was drawn (as is, tiled or stretched), for the tests of
// the skin elements that show a picture.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Mirren::AppEngine::Testing
{

// Writes a picture of width x height (8 x 2 unless told): red on its left half, blue on its
// right half.
inline void WriteHalvesPng(const std::string& path, int width = 8, int height = 2)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 0.0, 0.0);
    cairo_rectangle(cr, 0, 0, width / 2, height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.0, 0.0, 1.0);
    cairo_rectangle(cr, width / 2, 0, width - width / 2, height);
    cairo_fill(cr);
    cairo_destroy(cr);
    EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// 'r', 'b' or '-' (transparent) for a premultiplied ARGB word; '?' for anything else.
inline char HalvesColourOf(std::uint32_t word)
{
    const std::uint32_t alpha = word >> 24;
    const std::uint32_t red = (word >> 16) & 0xff;
    const std::uint32_t blue = word & 0xff;
    if (alpha < 16)
        return '-';
    if (red > 200 && blue < 50)
        return 'r';
    if (blue > 200 && red < 50)
        return 'b';
    return '?';
}

} // namespace Mirren::AppEngine::Testing
