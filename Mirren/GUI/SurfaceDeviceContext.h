// Window-system drawing into a draw surface: the surface's device context prepared so that what
// a window prints into it lands at the surface's translation, inside its clip.
#pragma once

#include <cstdint>

namespace Platform
{
enum class DcHandle : std::uint64_t;
}

namespace Mirren::Graphics
{
class IDrawSurface;
}

namespace Mirren::GUI
{

// Flushes the surface, saves its device context's state and moves the context's viewport and
// clip to the surface's. False, with nothing to close, when the surface has no device context.
[[nodiscard]] bool OpenSurfaceDeviceContext(Graphics::IDrawSurface& surface,
                                            Platform::DcHandle& dc);
// Restores the context's state and tells the surface that its pixels changed.
void CloseSurfaceDeviceContext(Graphics::IDrawSurface& surface, Platform::DcHandle dc);

} // namespace Mirren::GUI
