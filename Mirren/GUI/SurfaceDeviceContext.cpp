// Preparing a draw surface's device context for window-system drawing.
#include "Mirren/GUI/SurfaceDeviceContext.h"

#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/DrawTypes.h"
#include "Mirren/Graphics/GdiState.h"
#include "Platform/GdiTypes.h"

namespace Mirren::GUI
{

bool OpenSurfaceDeviceContext(Graphics::IDrawSurface& surface, Platform::DcHandle& dc)
{
    // The surface hands its device context out as the handle's value, not as a pointer.
    const void* const dcValue = surface.GetInterface(Graphics::kDeviceContextTypeId);
    if (dcValue == nullptr)
        return false;
    dc = static_cast<Platform::DcHandle>(reinterpret_cast<std::uintptr_t>(dcValue));
    surface.Flush();
    Graphics::SaveDCState(dc);
    if (auto* const cairo =
            static_cast<cairo_t*>(surface.GetInterface(Graphics::kCairoContextTypeId)))
    {
        Graphics::OffsetViewportToCairoOrigin(cairo, dc);
        Graphics::ClipToGdiRegion(cairo, dc);
    }
    return true;
}

void CloseSurfaceDeviceContext(Graphics::IDrawSurface& surface, Platform::DcHandle dc)
{
    Graphics::RestoreDCState(dc);
    surface.MarkDirty();
}

} // namespace Mirren::GUI
