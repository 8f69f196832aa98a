// Inside the window system: what a device context draws on, resolved for one call: the surface,
// where the context's device origin lies on it and where drawing may land. Also the windows'
// backing stores and visible regions. Not for use outside Platform.
#pragma once

#include "Platform/GdiObjects.h"

#include <cairo.h>

#include <memory>

namespace Platform
{

class CDesktop;
struct CWindowRecord;

// Owns one reference to its surface.
struct CDcTarget
{
    CDcTarget() = default;
    CDcTarget(const CDcTarget&) = delete;
    CDcTarget& operator=(const CDcTarget&) = delete;
    ~CDcTarget();

    cairo_surface_t* surface = nullptr;
    // The context's device (0, 0) on the surface.
    CPoint origin;
    // Device coordinates: the extent of the target, and the part of it drawing may reach
    // (visible region and painted region, without the context's clip region).
    CRect bounds;
    CRegion drawable;
};

// Sets the context's source to the opaque colour.
inline void SetSourceColor(cairo_t* context, ColorRef color)
{
    cairo_set_source_rgb(context, GetRedValue(color) / 255.0, GetGreenValue(color) / 255.0,
        GetBlueValue(color) / 255.0);
}

// False for a context without pixels. A bitmap cairo cannot address directly is opened as a copy,
// written back when the surface is destroyed if writeBack is set.
[[nodiscard]] bool OpenDcTarget(const CDcObject& dc, bool writeBack, CDcTarget& target);
// A new reference to a surface over the bitmap's pixels, or over a copy of them (see above).
[[nodiscard]] cairo_surface_t* OpenBitmapSurface(const std::shared_ptr<CBitmapObject>& bitmap,
    bool writeBack);
// The extent of a context's target in device coordinates; empty for the screen.
[[nodiscard]] CRect GetDcBounds(const CDcObject& dc);

// Caller holds the desktop lock. The top-level window above (or at) the window and the window's
// client origin inside it (with isWholeWindow, the window's top-left corner); false for a dead
// handle.
bool FindTopLevelOrigin(CDesktop& desktop, const CWindowRecord& record,
    CWindowRecord*& topLevel, CPoint& origin, bool isWholeWindow = false);
// Caller holds the desktop lock. The part of the client area (with isWholeWindow, of the whole
// window, in window coordinates) that drawing of the window reaches: inside the client area of
// every ancestor, without higher siblings (Style::ClipSiblings, at each level) and children
// (Style::ClipChildren). Empty when the window or an ancestor is hidden or has drawing turned
// off.
[[nodiscard]] CRegion GetVisibleRegion(CDesktop& desktop, const CWindowRecord& record,
    bool isWholeWindow = false);
// Caller holds the desktop lock. The top-level window's pixels, made or resized (keeping what
// fits) to the window's size.
[[nodiscard]] cairo_surface_t* EnsureBackingStore(CWindowRecord& topLevel);

// A new cairo context on the context's pixels: device coordinates moved to the viewport when
// applyViewport is set, clipped to the drawable part and the clip region. Null without pixels.
[[nodiscard]] cairo_t* OpenDcContext(const CDcObject& dc, bool applyViewport);

// Clips the context to the region (in its current user coordinates); an empty region clips
// everything away.
void ClipToRegion(cairo_t* context, const CRegion& region);

} // namespace Platform
