// Offscreen bitmaps for double buffering.
#include "Mirren/Graphics/Offscreen.h"

#include "Mirren/Graphics/BitmapFunctions.h"
#include "Mirren/Graphics/CairoBridge.h"
#include "Mirren/Graphics/CairoDrawSurface.h"
#include "Mirren/Graphics/SharedGdiHandle.h"
#include "Platform/Bitmap.h"
#include "Platform/DeviceContext.h"

#include <cairo.h>

namespace Mirren::Graphics
{
namespace
{

// Makes bitmaps for double buffering and opens cairo surfaces that paint into them. The bitmap is
// created against the reference surface's device context, or the screen's, and then held through a
// shared record that sizes, handles and new surfaces are read from. Replacing the handle swaps the
// record.
Platform::GdiHandle CreateCompatibleOffscreen(Core::C2DSize size, IDrawSurface* reference)
{
    if (size.width == 0 || size.height == 0)
        return Platform::kNoGdiObject;
    const void* const answer =
        reference != nullptr ? reference->GetInterface(kDeviceContextTypeId) : nullptr;
    // GetInterface answers with a pointer type, so the context handle travels as the pointer's
    // value and is not dereferenced.
    Platform::DcHandle dc =
        static_cast<Platform::DcHandle>(reinterpret_cast<std::uintptr_t>(answer));
    // Remembered because dc is overwritten next; only a context obtained here may be released
    // here, not the reference's.
    const bool isScreen = dc == Platform::kNoDc;
    if (isScreen)
        dc = Platform::GetDC(Platform::kNoWindow);
    const Platform::GdiHandle bitmap =
        Platform::CreateCompatibleBitmap(dc, size.width, size.height);
    if (isScreen)
        Platform::ReleaseDC(Platform::kNoWindow, dc);
    return bitmap;
}

} // namespace

COffscreen::COffscreen(Platform::GdiHandle bitmap) : record(CSharedGdiHandle::Create(bitmap)) {}

COffscreen::~COffscreen()
{
    record->Release();
}

void COffscreen::SetHandle(Platform::GdiHandle bitmap)
{
    record->Release();
    record = CSharedGdiHandle::Create(bitmap);
}

Platform::GdiHandle COffscreen::GetNativeHandle() const
{
    return record->GetHandle();
}

Platform::GdiHandle COffscreen::GetNativeHandle()
{
    return record->GetHandle();
}

Core::C2DSize COffscreen::GetSize() const
{
    return GetBitmapSize(record->GetHandle());
}

IDrawSurface* COffscreen::OpenDrawSurface(IDrawSurface* reference) const
{
    // The cast selects the non-const overload; without it this method would call itself forever.
    return const_cast<COffscreen*>(this)->OpenDrawSurface(reference);
}

IDrawSurface* COffscreen::OpenDrawSurface(IDrawSurface*)
{
    cairo_surface_t* const surface = CreateCairoSurfaceForHBitmap(record->GetHandle());
    if (surface == nullptr)
        return nullptr;
    cairo_t* const context = cairo_create(surface);
    // The cairo context keeps its own reference to the surface, so this drops only the local one.
    cairo_surface_destroy(surface);
    IDrawSurface* const drawSurface = new CairoDrawSurface(context);
    // Gives up the local reference only after the draw surface has been constructed with the
    // context.
    cairo_destroy(context);
    return drawSurface;
}

CDDBOffscreen::CDDBOffscreen(Core::C2DSize size, IDrawSurface* reference)
    : COffscreen(CreateCompatibleOffscreen(size, reference))
{
}

} // namespace Mirren::Graphics
