// The X11 backend's cursors: the standard ones by their names in the cursor theme, loaded
// cursors from their pictures through Xcursor, and no cursor as an empty picture.
#include "Platform/X11/X11Backend.h"

#include "Platform/Cursor.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <iterator>

namespace Platform::X11
{

namespace X11CursorDetail
{

// Turns cursor handles into X cursors and puts the current one on the backend's own windows.
// FindXCursor makes the X cursor for a handle on first use and keeps it in a map, which
// FreeCursors releases. ApplyCursor does its work only when the current handle differs from the
// one it applied last.
struct CStandardCursor
{
    std::uintptr_t id;
    const char* name;
};

constexpr CStandardCursor kStandardCursors[] = {
    {Idc::Arrow, "left_ptr"},
    {Idc::IBeam, "xterm"},
    {Idc::Wait, "watch"},
    {Idc::Cross, "crosshair"},
    {Idc::UpArrow, "sb_up_arrow"},
    {Idc::SizeNwse, "bottom_right_corner"},
    {Idc::SizeNesw, "bottom_left_corner"},
    {Idc::SizeWe, "sb_h_double_arrow"},
    {Idc::SizeNs, "sb_v_double_arrow"},
    {Idc::SizeAll, "fleur"},
    {Idc::No, "crossed_circle"},
    {Idc::Hand, "hand2"},
    {Idc::AppStarting, "left_ptr_watch"},
};

// A cursor of the picture; None when the server cannot make one.
Cursor MakeImageCursor(Display* display, int width, int height, CPoint hotSpot,
                       const std::uint32_t* pixels)
{
    // Width and height must be at least 1, or the clamps below have an upper bound under their
    // lower one; FindXCursor sees to that.
    XcursorImage* const image = XcursorImageCreate(width, height);
    if (image == nullptr)
        return None;
    // XcursorDim is unsigned, so a negative hot spot would wrap: at width 32, -1 becomes 0 and 40
    // becomes 31.
    image->xhot = static_cast<XcursorDim>(std::clamp(hotSpot.x, 0, width - 1));
    image->yhot = static_cast<XcursorDim>(std::clamp(hotSpot.y, 0, height - 1));
    // Both are premultiplied ARGB words.
    std::copy(pixels, pixels + static_cast<std::ptrdiff_t>(width) * height, image->pixels);
    const Cursor cursor = XcursorImageLoadCursor(display, image);
    XcursorImageDestroy(image);
    return cursor;
}

} // namespace X11CursorDetail

using namespace X11CursorDetail;

XWindowId CX11Backend::FindXCursor(CursorHandle cursor)
{
    // A cursor that could not be made is kept as None too, so it is not tried again on each call.
    if (const auto found = cursors.find(cursor); found != cursors.end())
        return found->second;
    Cursor made = None;
    if (cursor == kNoCursor)
    {
        const std::uint32_t clear = 0;
        made = MakeImageCursor(display, 1, 1, {}, &clear);
    }
    // A standard cursor whose name fails to load leaves made at None and falls through to its
    // picture below.
    for (const CStandardCursor& standard : kStandardCursors)
        if (made == None && cursor != kNoCursor && LoadCursor(nullptr, standard.id) == cursor)
            made = XcursorLibraryLoadCursor(display, standard.name);
    // The copy reads width times height words, so the count must match exactly: 32 by 32 needs
    // 1024.
    CCursorImage image;
    if (made == None && cursor != kNoCursor && GetCursorImage(cursor, image) && image.width > 0 &&
        image.height > 0 &&
        image.pixels.size() == static_cast<std::size_t>(image.width) * image.height)
        made =
            MakeImageCursor(display, image.width, image.height, image.hotSpot, image.pixels.data());
    // None: the parent's cursor, which is the server's arrow.
    cursors[cursor] = made;
    return made;
}

void CX11Backend::ApplyCursor()
{
    const CursorHandle cursor = GetCursor();
    // isCursorShown marks that a cursor was applied before; until then shownCursor says nothing,
    // and the first call must go through.
    if (isCursorShown && cursor == shownCursor)
        return;
    shownCursor = cursor;
    isCursorShown = true;
    const Cursor shown = FindXCursor(cursor);
    for (const auto& [handle, window] : windows)
        if (!window.isForeign)
            XDefineCursor(display, window.xid, shown);
}

// Needs the display still connected. Clearing the map keeps FindXCursor from handing out freed
// ids.
void CX11Backend::FreeCursors()
{
    for (const auto& [handle, cursor] : cursors)
        if (cursor != None)
            XFreeCursor(display, cursor);
    cursors.clear();
}

} // namespace Platform::X11
