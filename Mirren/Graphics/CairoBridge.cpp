// The cairo draw surface's view of its target.
#include "Mirren/Graphics/CairoBridge.h"

#include "Mirren/Graphics/Bitmap.h"
#include "Mirren/Graphics/CairoBitmap.h"
#include "Platform/GdiTypes.h"

#include <cairo.h>

namespace Mirren::Graphics
{
namespace
{

// Only its address matters.
const cairo_user_data_key_t kDcKey{};

} // namespace

bool SetCairoTargetDC(cairo_surface_t* surface, Platform::DcHandle dc)
{
    void* const value = reinterpret_cast<void*>(static_cast<std::uintptr_t>(dc));
    return cairo_surface_set_user_data(surface, &kDcKey, value, nullptr) == CAIRO_STATUS_SUCCESS;
}

Platform::DcHandle GetCairoTargetDC(cairo_t* context)
{
    cairo_surface_t* const target = cairo_get_target(context);
    if (target == nullptr)
        return Platform::kNoDc;
    const void* const value = cairo_surface_get_user_data(target, &kDcKey);
    return static_cast<Platform::DcHandle>(reinterpret_cast<std::uintptr_t>(value));
}

cairo_surface_t* CreateCairoSourceSurface(const IBitmap& bitmap)
{
    const void* const bits = bitmap.GetBits();
    const Core::C2DSize size = bitmap.GetSize();
    if (bits == nullptr || bitmap.GetBitsPerPixel() != 32 || size.width <= 0 || size.height <= 0)
        return nullptr;
    // Drawing only reads a source; cairo's interface takes the data as writable.
    unsigned char* const data = static_cast<unsigned char*>(const_cast<void*>(bits));
    cairo_surface_t* const surface = cairo_image_surface_create_for_data(
        data, CAIRO_FORMAT_ARGB32, size.width, size.height, size.width * 4);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

IBitmap* GetContextBitmapAdapter(cairo_t* context)
{
    cairo_surface_t* const target = cairo_get_target(context);
    if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    return new CCairoBitmap(target);
}

} // namespace Mirren::Graphics
