// The bridge between cairo and the window system's device contexts and bitmaps.
#include "Mirren/Graphics/CairoBridge.h"

#include "Mirren/Graphics/BitmapFunctions.h"
#include "Mirren/Graphics/CairoBitmap.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/Graphics/GdiState.h"
#include "Platform/DeviceContext.h"
#include "Platform/GdiTypes.h"

#include <cairo.h>

#include <cstdlib>

namespace Mirren::Graphics
{
namespace
{

// Only their addresses matter. The device context a surface draws for (not owned), and the
// memory device context a surface owns.
const cairo_user_data_key_t kDcKey{};
const cairo_user_data_key_t kDcHolderKey{};

// A memory device context with a bitmap selected, deleted with the surface that carries it.
struct CDcHolder
{
    Platform::DcHandle dc;
    Platform::GdiHandle previous;
};

void DestroyDcHolder(void* data)
{
    auto* const holder = static_cast<CDcHolder*>(data);
    Platform::SelectObject(holder->dc, holder->previous);
    Platform::DeleteDC(holder->dc);
    delete holder;
}

// An image surface straight over 1- or 32-bit pixels; null for other depths or a failure.
cairo_surface_t* CreateImageOverBits(void* bits, int bitsPerPixel, Core::C2DSize size)
{
    if (bits == nullptr || (bitsPerPixel != 1 && bitsPerPixel != 32) || size.width <= 0 ||
        size.height <= 0)
        return nullptr;
    const cairo_format_t format = bitsPerPixel == 1 ? CAIRO_FORMAT_A1 : CAIRO_FORMAT_ARGB32;
    cairo_surface_t* const surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(bits), format, size.width, size.height,
        cairo_format_stride_for_width(format, size.width));
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        return surface;
    cairo_surface_destroy(surface);
    return nullptr;
}

// Attaches a memory device context with bitmap selected; it also answers as the surface's
// device context. False (the surface left alone) when cairo refuses.
bool AttachDcHolder(cairo_surface_t* surface, Platform::GdiHandle bitmap)
{
    auto* const holder = new CDcHolder{Platform::CreateCompatibleDC(Platform::kNoDc), {}};
    holder->previous = Platform::SelectObject(holder->dc, bitmap);
    if (cairo_surface_set_user_data(surface, &kDcHolderKey, holder, &DestroyDcHolder) !=
        CAIRO_STATUS_SUCCESS)
    {
        DestroyDcHolder(holder);
        return false;
    }
    return SetCairoTargetDC(surface, holder->dc);
}

// A context on the image over a selected DIB section; null when there is none.
cairo_t* CreateContextOverDIB(Platform::DcHandle dc)
{
    const Platform::GdiHandle dib = GetDCDIBSection(dc);
    if (dib == Platform::kNoGdiObject)
        return nullptr;
    cairo_surface_t* const surface =
        CreateImageOverBits(GetBitmapBits(dib), GetBitmapBitsPerPixel(dib), GetBitmapSize(dib));
    if (surface == nullptr)
        return nullptr;
    SetCairoTargetDC(surface, dc);
    cairo_t* const context = cairo_create(surface);
    cairo_surface_destroy(surface);
    if (cairo_status(context) == CAIRO_STATUS_SUCCESS)
        return context;
    cairo_destroy(context);
    return nullptr;
}

} // namespace

void EnsureCairoInitialized() {}

cairo_t* CreateCairoContextForDC(Platform::DcHandle dc)
{
    EnsureCairoInitialized();
    if (dc == Platform::kNoDc)
        return nullptr;
    cairo_t* context = CreateContextOverDIB(dc);
    const bool isOverDib = context != nullptr;
    if (!isOverDib)
    {
        // The window system's surface of the target, in device coordinates and already clipped
        // to what drawing may reach and to the clip region.
        context = Platform::CreateDcCairoContext(dc);
        if (context == nullptr)
            return nullptr;
        if (cairo_status(context) != CAIRO_STATUS_SUCCESS)
        {
            cairo_destroy(context);
            return nullptr;
        }
        SetCairoTargetDC(cairo_get_target(context), dc);
    }
    Platform::CPoint origin;
    Platform::SetViewportOrgEx(dc, 0, 0, &origin);
    if (isOverDib)
        ApplyGdiClipToCairo(dc, context);
    cairo_translate(context, origin.x, origin.y);
    return context;
}

cairo_surface_t* CreateCairoSurfaceForBitmap(const IBitmap& bitmap)
{
    EnsureCairoInitialized();
    const Platform::GdiHandle handle = bitmap.GetNativeHandle();
    cairo_surface_t* const image = CreateImageOverBits(
        const_cast<void*>(bitmap.GetBits()), bitmap.GetBitsPerPixel(), bitmap.GetSize());
    if (image != nullptr)
    {
        if (handle == Platform::kNoGdiObject || AttachDcHolder(image, handle))
            return image;
        cairo_surface_destroy(image);
        return nullptr;
    }
    return handle != Platform::kNoGdiObject ? CreateCairoSurfaceForHBitmap(handle) : nullptr;
}

cairo_surface_t* CreateCairoSourceSurface(const IBitmap& bitmap)
{
    EnsureCairoInitialized();
    cairo_surface_t* const image = CreateImageOverBits(
        const_cast<void*>(bitmap.GetBits()), bitmap.GetBitsPerPixel(), bitmap.GetSize());
    if (image != nullptr)
        return image;
    const Platform::GdiHandle handle = bitmap.GetNativeHandle();
    return handle != Platform::kNoGdiObject ? CreateCairoSurfaceForHBitmap(handle) : nullptr;
}

cairo_surface_t* CreateCairoSurfaceForHBitmap(Platform::GdiHandle bitmap)
{
    if (bitmap == Platform::kNoGdiObject)
        return nullptr;
    if (void* const bits = GetBitmapBits(bitmap))
        return CreateImageOverBits(bits, GetBitmapBitsPerPixel(bitmap), GetBitmapSize(bitmap));
    // Pixels only drawing reaches: through a memory device context with the bitmap selected.
    const Platform::DcHandle dc = Platform::CreateCompatibleDC(Platform::kNoDc);
    const Platform::GdiHandle previous = Platform::SelectObject(dc, bitmap);
    cairo_t* const context = Platform::CreateDcCairoContext(dc);
    cairo_surface_t* surface = nullptr;
    if (context != nullptr)
    {
        surface = cairo_surface_reference(cairo_get_target(context));
        cairo_destroy(context);
    }
    Platform::SelectObject(dc, previous);
    Platform::DeleteDC(dc);
    if (surface != nullptr && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

bool SetCairoTargetDC(cairo_surface_t* surface, Platform::DcHandle dc)
{
    void* const value = reinterpret_cast<void*>(static_cast<std::uintptr_t>(dc));
    return cairo_surface_set_user_data(surface, &kDcKey, value, nullptr) == CAIRO_STATUS_SUCCESS;
}

Platform::DcHandle GetCairoTargetDC(cairo_t* context)
{
    cairo_surface_t* const target = context != nullptr ? cairo_get_target(context) : nullptr;
    if (target == nullptr)
        return Platform::kNoDc;
    const void* const value = cairo_surface_get_user_data(target, &kDcKey);
    return static_cast<Platform::DcHandle>(reinterpret_cast<std::uintptr_t>(value));
}

IBitmap* GetSurfaceBitmapAdapter(cairo_surface_t* surface)
{
    EnsureCairoInitialized();
    if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    const void* const value = cairo_surface_get_user_data(surface, &kDcKey);
    const auto dc = static_cast<Platform::DcHandle>(reinterpret_cast<std::uintptr_t>(value));
    const Platform::GdiHandle dib = dc != Platform::kNoDc ? GetDCDIBSection(dc)
                                                          : Platform::kNoGdiObject;
    if (dib != Platform::kNoGdiObject)
    {
        auto* const adapter = new CBitmapAdapter(dib);
        adapter->SetNotOwner();
        return adapter;
    }
    return new CCairoBitmap(surface);
}

IBitmap* GetContextBitmapAdapter(cairo_t* context)
{
    return context != nullptr ? GetSurfaceBitmapAdapter(cairo_get_target(context)) : nullptr;
}

} // namespace Mirren::Graphics
