// Device contexts: a target (a window's pixels, or the bitmap selected into a memory context) with
// the drawing state that calls change and SaveDC keeps: viewport origin, clip region, selected
// bitmap, font and brush, and text and background colours.
#pragma once

#include "Platform/GdiTypes.h"

typedef struct _cairo cairo_t;

namespace Platform
{

// A context drawing on the window's client area, clipped to what of it is visible (children and
// siblings taken out as the styles say). Null window: the screen, which has no pixels but serves
// as a reference for compatible contexts and bitmaps. Null for a dead window.
[[nodiscard]] DcHandle GetDC(WindowHandle window);
// A context drawing on the whole window, frame included, with (0, 0) at its top-left corner;
// clipped like GetDC's. Null for a dead window or none.
[[nodiscard]] DcHandle GetWindowDC(WindowHandle window);
// Gives back a context of GetDC, GetWindowDC or BeginPaint; false for a context that is not
// the window's.
bool ReleaseDC(WindowHandle window, DcHandle dc);
// The window a context draws on; null for memory and screen contexts and dead handles.
[[nodiscard]] WindowHandle WindowFromDC(DcHandle dc);
// A memory context with a stock 1x1 bitmap selected; select a bitmap to draw into it. The
// reference context is not needed.
[[nodiscard]] DcHandle CreateCompatibleDC(DcHandle reference);
// Deletes a memory context; the bitmap selected into it is free again. False for other contexts.
bool DeleteDC(DcHandle dc);

// Pushes the state; returns its level (1 for the first), 0 for a dead handle.
int SaveDC(DcHandle dc);
// Pops back to a level: positive is absolute, negative counts back from the last (-1: the last
// saved state). False when there is no such level.
bool RestoreDC(DcHandle dc, int level);

// The viewport origin: where logical (0, 0) lands in device coordinates. previous, when given,
// receives the former origin.
bool SetViewportOrgEx(DcHandle dc, int x, int y, CPoint* previous);
bool GetViewportOrgEx(DcHandle dc, CPoint* origin);
bool OffsetViewportOrgEx(DcHandle dc, int dx, int dy, CPoint* previous);

// The clip region in device coordinates (not moved by the viewport). GetClipRgn copies it into
// region and answers 1, or answers 0 when the context has none, -1 for a bad handle.
int GetClipRgn(DcHandle dc, GdiHandle region);
// A copy of region becomes the clip region (null removes it). Answers the RegionKind of the
// result, RegionKind::Error for bad handles.
int SelectClipRgn(DcHandle dc, GdiHandle region);
// Combines region into the clip region by a RegionOp; without a clip region the whole target
// stands in. RegionOp::Copy with a null region removes the clip region.
int ExtSelectClipRgn(DcHandle dc, GdiHandle region, int op);
// Intersects the clip region with a rectangle in logical coordinates.
int IntersectClipRect(DcHandle dc, int left, int top, int right, int bottom);
// The bounds, in logical coordinates, of where drawing can land now (target, visible region,
// painted region and clip region together). Answers the RegionKind.
int GetClipBox(DcHandle dc, CRect& box);

// Selects a bitmap (memory contexts only; one context at a time), font or brush and returns the
// object of that kind it replaces; a region becomes the clip region as SelectClipRgn. Null when
// the object cannot be selected (nothing changes then).
GdiHandle SelectObject(DcHandle dc, GdiHandle object);
// The selected object of an ObjectType (Bitmap, Font, Brush); null otherwise.
[[nodiscard]] GdiHandle GetCurrentObject(DcHandle dc, int type);

// Each returns the former value; kInvalidColor or 0 for a bad handle.
ColorRef SetTextColor(DcHandle dc, ColorRef color);
[[nodiscard]] ColorRef GetTextColor(DcHandle dc);
ColorRef SetBkColor(DcHandle dc, ColorRef color);
[[nodiscard]] ColorRef GetBkColor(DcHandle dc);
int SetBkMode(DcHandle dc, int mode);
[[nodiscard]] int GetBkMode(DcHandle dc);

// A new cairo context over the pixels the device context draws on: device coordinates (the
// viewport is not applied), clipped to the visible and painted region and the clip region. A
// bitmap whose pixels cairo cannot address directly is drawn through a copy that is written back
// when the context's surface is destroyed. Null for a context without pixels (the screen). The
// caller destroys it.
[[nodiscard]] cairo_t* CreateDcCairoContext(DcHandle dc);

} // namespace Platform
