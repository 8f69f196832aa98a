// A draw surface over a window-system device context.
#include "Mirren/Graphics/AdaptedCairoSurface.h"

#include "Mirren/Graphics/CairoBridge.h"

#include <cairo.h>

namespace Mirren::Graphics
{

CAdaptedCairoSurface::CAdaptedCairoSurface(cairo_t* context, Platform::DcHandle dc)
    : CairoDrawSurface(context), dc(dc)
{
}

CAdaptedCairoSurface::~CAdaptedCairoSurface()
{
    // After a detach the opener may already have given the device context back, so only a surface
    // still attached is flushed.
    if (isAttached)
        Flush();
}

Platform::DcHandle CAdaptedCairoSurface::DetachNativeSurface()
{
    if (isAttached)
    {
        // Pending drawing must reach the device context before the caller gets it; the cleared
        // flag then stops the destructor from flushing again.
        Flush();
        isAttached = false;
    }
    const Platform::DcHandle detached = dc;
    dc = Platform::kNoDc;
    return detached;
}

IAdaptedDrawSurface* CreateAdaptedDrawSurface(Platform::DcHandle dc)
{
    if (dc == Platform::kNoDc)
        return nullptr;
    cairo_t* const context = CreateCairoContextForDC(dc);
    if (context == nullptr)
        return nullptr;
    IAdaptedDrawSurface* const surface = new CAdaptedCairoSurface(context, dc);
    // Cairo contexts are reference counted: this gives up only the reference obtained above.
    cairo_destroy(context);
    return surface;
}

} // namespace Mirren::Graphics
