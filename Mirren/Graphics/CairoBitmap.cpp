// A cairo image surface seen as a bitmap.
#include "Mirren/Graphics/CairoBitmap.h"

#include "Mirren/Graphics/CairoDrawSurface.h"
#include "Mirren/Graphics/PixelAccess.h"
#include "Platform/GdiTypes.h"

#include <cairo.h>

#include <cstring>

namespace Mirren::Graphics
{

// Presents a cairo image surface through the bitmap interface, holding one reference on it from
// construction to destruction. Size, depth and pixel address are asked of cairo on each call, so
// nothing is cached. Code that touches the pixels directly flushes cairo first, and Clear also
// marks the surface dirty afterwards.
CCairoBitmap::CCairoBitmap(cairo_surface_t* surface) : surface(cairo_surface_reference(surface)) {}

CCairoBitmap::~CCairoBitmap()
{
    cairo_surface_destroy(surface);
}

Platform::GdiHandle CCairoBitmap::GetNativeHandle() const
{
    return Platform::kNoGdiObject;
}

Core::C2DSize CCairoBitmap::GetSize() const
{
    return Core::C2DSize(cairo_image_surface_get_width(surface),
                         cairo_image_surface_get_height(surface));
}

int CCairoBitmap::GetBitsPerPixel() const
{
    switch (cairo_image_surface_get_format(surface))
    {
    case CAIRO_FORMAT_ARGB32:
        return 32;
    case CAIRO_FORMAT_RGB24:
    case CAIRO_FORMAT_RGB30:
        return 24;
    case CAIRO_FORMAT_A8:
        return 8;
    case CAIRO_FORMAT_A1:
        return 1;
    case CAIRO_FORMAT_RGB16_565:
        return 16;
    // Formats not listed, and the invalid format cairo reports for a surface that is not an image,
    // give depth 0.
    default:
        return 0;
    }
}

const void* CCairoBitmap::GetBits() const
{
    return cairo_image_surface_get_data(surface);
}

void* CCairoBitmap::GetBits()
{
    return cairo_image_surface_get_data(surface);
}

IDrawSurface* CCairoBitmap::OpenDrawSurface() const
{
    // The cast selects the non-const overload, so this does not call itself.
    return const_cast<CCairoBitmap*>(this)->OpenDrawSurface();
}

IDrawSurface* CCairoBitmap::OpenDrawSurface()
{
    cairo_t* const context = cairo_create(surface);
    // cairo_create reports failure through the status, not a null pointer, and the failed context
    // must still be destroyed.
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS)
    {
        cairo_destroy(context);
        return nullptr;
    }
    IDrawSurface* const drawSurface = new CairoDrawSurface(context);
    // The draw surface took its own reference, so the one from cairo_create is released here.
    cairo_destroy(context);
    return drawSurface;
}

void CCairoBitmap::Clear()
{
    unsigned char* const data = cairo_image_surface_get_data(surface);
    if (data == nullptr)
        return;
    cairo_surface_flush(surface);
    // Stride times height includes the row padding.
    const std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
        static_cast<std::size_t>(cairo_image_surface_get_height(surface));
    std::memset(data, 0, bytes);
    cairo_surface_mark_dirty(surface);
}

IRGBPixelAccess* CCairoBitmap::CreatePixelAccess() const
{
    return const_cast<CCairoBitmap*>(this)->CreatePixelAccess();
}

IRGBPixelAccess* CCairoBitmap::CreatePixelAccess()
{
    // Pending drawing must reach memory before the accessor reads it.
    cairo_surface_flush(surface);
    return CreateDIBPixelAccess(GetBits(), GetSize(), GetBitsPerPixel());
}

} // namespace Mirren::Graphics
