// What the drawing tests share: an image target with a draw surface over it, and pixel reads.
#pragma once

#include "Mirren/Graphics/CairoDrawSurface.h"
#include "tests/Support/ImageCompare.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace Mirren::Graphics::Testing
{

// A surface over a new transparent ARGB32 image; the surface alone keeps the context.
struct CImageTarget
{
    explicit CImageTarget(int width = 64, int height = 64)
        : image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
    {
        cairo_t* const context = cairo_create(image);
        surface = std::make_unique<CairoDrawSurface>(context);
        cairo_destroy(context);
    }
    ~CImageTarget()
    {
        surface.reset();
        cairo_surface_destroy(image);
    }
    CImageTarget(const CImageTarget&) = delete;
    CImageTarget& operator=(const CImageTarget&) = delete;

    // 0xAARRGGBB, premultiplied.
    [[nodiscard]] std::uint32_t Pixel(int x, int y) const
    {
        return Corvex::Testing::ReadImageWord(image, x, y);
    }
    [[nodiscard]] cairo_t* Context() const
    {
        return static_cast<cairo_t*>(surface->GetInterface(kCairoContextTypeId));
    }

    cairo_surface_t* image;
    std::unique_ptr<CairoDrawSurface> surface;
};

// True when both images hold the same bytes.
inline bool SamePixels(cairo_surface_t* a, cairo_surface_t* b)
{
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int height = cairo_image_surface_get_height(a);
    const int stride = cairo_image_surface_get_stride(a);
    if (height != cairo_image_surface_get_height(b) || stride != cairo_image_surface_get_stride(b))
        return false;
    return std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                       static_cast<std::size_t>(height) * stride) == 0;
}

} // namespace Mirren::Graphics::Testing
