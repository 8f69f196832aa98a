// A draw surface opened over a window-system device context (a paint or print context), which
// its opener detaches again before giving the device context back.
#pragma once

#include "Mirren/Graphics/CairoDrawSurface.h"
#include "Platform/GdiTypes.h"

namespace Mirren::Graphics
{

class IAdaptedDrawSurface : public virtual IDrawSurface
{
public:
    // Completes the drawing and lets go of the cairo context; the device context it was opened
    // on the first time, null after. The surface is then only deleted, never drawn on.
    virtual Platform::DcHandle DetachNativeSurface() = 0;
};

// Does not own its device context.
class CAdaptedCairoSurface : public virtual IAdaptedDrawSurface, public CairoDrawSurface
{
public:
    CAdaptedCairoSurface(cairo_t* context, Platform::DcHandle dc);
    ~CAdaptedCairoSurface() override;

    Platform::DcHandle DetachNativeSurface() override;

private:
    Platform::DcHandle dc;
    bool isAttached = true;
};

// A new surface over the device context, owned by the caller; null for a null device context or
// one cairo cannot draw on. The device context's viewport origin is left at (0, 0): bracket the
// use with SaveDCState and RestoreDCState.
[[nodiscard]] IAdaptedDrawSurface* CreateAdaptedDrawSurface(Platform::DcHandle dc);

} // namespace Mirren::Graphics
