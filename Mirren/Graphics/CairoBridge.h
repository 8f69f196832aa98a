// The bridge between cairo and the window system's device contexts and bitmaps: cairo contexts
// and surfaces over them, the device context a cairo target draws for, and bitmap views of
// cairo targets. Every creation returns a new reference (or object) that the caller releases.
#pragma once

#include <cstdint>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace Platform
{
enum class DcHandle : std::uint64_t;
enum class GdiHandle : std::uint64_t;
}

namespace Mirren::Graphics
{

class IBitmap;

// Nothing to prepare on this platform; kept so that callers need not know.
void EnsureCairoInitialized();

// A context drawing on the device context: straight over a selected 1- or 32-bit DIB section,
// else over the window system's surface of its target. User (0, 0) lands at the device
// context's viewport origin, which is left at (0, 0): bracket the use with SaveDCState and
// RestoreDCState. Clipped to the device context's clip region. Null for a null or dead context
// and one without pixels.
[[nodiscard]] cairo_t* CreateCairoContextForDC(Platform::DcHandle dc);
// A surface drawing into the bitmap, carrying a device context with the bitmap selected when it
// has a handle (deleted with the surface). Null when it cannot be made.
[[nodiscard]] cairo_surface_t* CreateCairoSurfaceForBitmap(const IBitmap& bitmap);
// A surface reading the bitmap, for patterns; no device context. Null when it cannot be made.
[[nodiscard]] cairo_surface_t* CreateCairoSourceSurface(const IBitmap& bitmap);
// A surface over a bitmap handle: 1- and 32-bit DIBs directly (null for other depths), bitmaps
// without addressable pixels through a device context.
[[nodiscard]] cairo_surface_t* CreateCairoSurfaceForHBitmap(Platform::GdiHandle bitmap);

// Stores dc on the surface under the device-context key (not owned); false when cairo refuses.
bool SetCairoTargetDC(cairo_surface_t* surface, Platform::DcHandle dc);
// The device context stored on the context's target; null for a null context or none stored.
[[nodiscard]] Platform::DcHandle GetCairoTargetDC(cairo_t* context);
// A new bitmap viewing an image target, owned by the caller: the DIB section selected in its
// device context (not owned by the view), else the cairo image itself. Null for other surfaces.
[[nodiscard]] IBitmap* GetSurfaceBitmapAdapter(cairo_surface_t* surface);
[[nodiscard]] IBitmap* GetContextBitmapAdapter(cairo_t* context);

} // namespace Mirren::Graphics
