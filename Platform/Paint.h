// Painting: update regions, the paint message and its device context, redrawing, scrolling and
// layered opacity. Msg::Paint is retrieved for a window of the thread whose update region is not
// empty, or whose frame is to be drawn, when no posted message or quit request waits, before
// timers.
#pragma once

#include "Platform/GdiTypes.h"

#include <cstdint>

namespace Platform
{

// Adds the rectangle (client coordinates; null: the whole client area) to the update region of a
// shown window, and of its children unless it has Style::ClipChildren; erase asks for
// Msg::EraseBackground before the paint. False for a dead handle.
bool InvalidateRect(WindowHandle window, const CRect* rect, bool erase);
bool InvalidateRgn(WindowHandle window, GdiHandle region, bool erase);
// Takes the rectangle (null: all) out of the window's update region.
bool ValidateRect(WindowHandle window, const CRect* rect);
// Rdw flags over the rectangle, else the region, else the whole client area (with Frame, the
// whole window), all in client coordinates: Invalidate (with Erase), Validate (NoErase drops a
// pending erase), the children by AllChildren or NoChildren (neither: unless
// Style::ClipChildren), UpdateNow paints what is invalid at once. With Frame, an area that
// reaches over the window's frame marks the frame for drawing again: the next BeginPaint sends
// Msg::NcPaint (a window with only its frame pending gets Msg::Paint too).
bool RedrawWindow(WindowHandle window, const CRect* rect, GdiHandle region, unsigned flags);
// Sends Msg::Paint at once to the window, then to its descendants, each that has an update
// region.
bool UpdateWindow(WindowHandle window);
// Copies the update region (client coordinates) into region and answers its RegionKind. With
// erase, a pending frame is drawn (Msg::NcPaint) and a pending erase done at once
// (Msg::EraseBackground with a context clipped to the update region, which stays); BeginPaint
// then erases no more.
int GetUpdateRgn(WindowHandle window, GdiHandle region, bool erase);
// The bounds of the update region; false when it is empty or the handle dead. erase as above.
bool GetUpdateRect(WindowHandle window, CRect* rect, bool erase);

// Takes the update region over: a pending frame is drawn (Msg::NcPaint, wParam 1), the returned
// context draws only inside the region, the region is validated, and a pending erase sends
// Msg::EraseBackground with the context (isEraseNeeded when it answered 0). Null for a dead
// handle.
DcHandle BeginPaint(WindowHandle window, CPaintStruct& paint);
bool EndPaint(WindowHandle window, const CPaintStruct& paint);

// Moves the pixels of the rectangle (null: the client area) by (dx, dy) inside the clip
// rectangle (null: the client area), moves the children along when the whole client area
// scrolls, and invalidates, with erasing, what was uncovered.
bool ScrollWindow(WindowHandle window, int dx, int dy, const CRect* rect, const CRect* clip);

// The opacity (Lwa::Alpha) a window of ExStyle::Layered is presented and captured with. False
// for a window without the style.
bool SetLayeredWindowAttributes(WindowHandle window, ColorRef key, std::uint8_t alpha,
    unsigned flags);
// The opacity set last (255 until set), with Lwa::Alpha in flags; the key is always 0 (colour
// keys are not kept). Any argument may be null. False for a window without the style.
bool GetLayeredWindowAttributes(WindowHandle window, ColorRef* key, std::uint8_t* alpha,
    unsigned* flags);

} // namespace Platform
