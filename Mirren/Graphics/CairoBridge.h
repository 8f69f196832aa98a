// What the cairo draw surface asks of its target: the device context a cairo target draws for,
// a cairo surface over a bitmap's pixels, and a bitmap view of a context's target.
#pragma once

#include <cstdint>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace Platform
{
enum class DcHandle : std::uint64_t;
}

namespace Mirren::Graphics
{

class IBitmap;

// Stores dc on the surface under the device-context key; false when cairo refuses (the surface
// is in error).
bool SetCairoTargetDC(cairo_surface_t* surface, Platform::DcHandle dc);
// The device context stored on the context's target; the null handle when none was.
[[nodiscard]] Platform::DcHandle GetCairoTargetDC(cairo_t* context);
// A new cairo reference to a surface over the bitmap's pixels; null when cairo cannot address
// them (no bits, or a depth other than 32 bits).
[[nodiscard]] cairo_surface_t* CreateCairoSourceSurface(const IBitmap& bitmap);
// A new bitmap viewing the context's target, owned by the caller; null unless the target is an
// image surface.
[[nodiscard]] IBitmap* GetContextBitmapAdapter(cairo_t* context);

} // namespace Mirren::Graphics
