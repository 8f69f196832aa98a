// Resolving device contexts to pixels: window backing stores with visible regions, bitmaps
// directly or through a copy.
#include "Platform/DcTarget.h"

#include "Platform/Desktop.h"
#include "Platform/Frame.h"
#include "Platform/PixelFormats.h"
#include "Platform/Styles.h"

#include <vector>

namespace Platform
{

namespace
{

// The copy of a bitmap's pixels that drawing works on, written back when its surface goes.
struct CBitmapCopy
{
    // Shared ownership keeps the bitmap object alive until FinishBitmapCopy has written to it,
    // however long the surface lives.
    std::shared_ptr<CBitmapObject> bitmap;
    std::vector<std::uint32_t> pixels;
    bool writeBack = false;
};

// cairo tells user data apart by the key's address alone, so the contents don't matter but the
// object must stay one static.
const cairo_user_data_key_t kBitmapCopyKey{};

// cairo calls this when the last reference to the surface goes. It takes back the ownership that
// OpenBitmapSurface released, so the copy is freed here whether or not it is written back.
void FinishBitmapCopy(void* data)
{
    std::unique_ptr<CBitmapCopy> copy(static_cast<CBitmapCopy*>(data));
    if (copy->writeBack)
        WriteBitmapPixels(*copy->bitmap, copy->pixels.data(), copy->bitmap->width);
}

bool IsDrawn(const CWindowRecord& record)
{
    return (record.style & Style::Visible) != 0 && !record.isRedrawOff;
}

// Caller holds the lock. Takes out the visible siblings above the window (in the parent's
// coordinates shifted by offset).
void SubtractHigherSiblings(CDesktop& desktop, const CWindowRecord& record,
    const CWindowRecord& parent, const CPoint& offset, CRegion& region)
{
    // Children are listed top first, so the siblings met before the window itself are exactly
    // those above it, and the walk can stop there.
    for (const WindowHandle sibling : parent.children)
    {
        if (sibling == record.handle)
            return;
        const CWindowRecord* const other = desktop.Find(sibling);
        // Tests only the visible style, not IsDrawn: a sibling whose drawing is turned off still
        // covers what lies below it.
        if (other != nullptr && (other->style & Style::Visible) != 0)
            region.Subtract(CRegion(OffsetRect(other->rect, offset.x, offset.y)));
    }
}

} // namespace

CDcTarget::~CDcTarget()
{
    if (surface != nullptr)
        cairo_surface_destroy(surface);
}

cairo_surface_t* OpenBitmapSurface(const std::shared_ptr<CBitmapObject>& bitmap, bool writeBack)
{
    // Drawing on the bitmap's own surface changes its pixels at once, so writeBack plays no part
    // here.
    if (bitmap->surface != nullptr)
        return cairo_surface_reference(bitmap->surface);
    auto copy = std::make_unique<CBitmapCopy>();
    copy->bitmap = bitmap;
    copy->writeBack = writeBack;
    // Widened before multiplying, so that the pixel count of a large bitmap isn't computed in int.
    copy->pixels.resize(static_cast<std::size_t>(bitmap->width) * bitmap->height);
    ReadBitmapPixels(*bitmap, copy->pixels.data(), bitmap->width);
    // cairo draws in this buffer without copying it, so the vector must neither be resized nor
    // freed while the surface lives. Rows are packed at four bytes a pixel: a width of 10 gives a
    // stride of 40.
    cairo_surface_t* const surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy->pixels.data()),
            CAIRO_FORMAT_ARGB32, bitmap->width, bitmap->height, bitmap->width * 4);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kBitmapCopyKey, copy.get(), &FinishBitmapCopy) !=
            CAIRO_STATUS_SUCCESS)
    {
        // The callback was not attached, so destroying the surface writes nothing back; the copy
        // is still owned here and is freed on return, after the surface.
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // From here the surface owns the copy, through its user data.
    copy.release();
    return surface;
}

bool FindTopLevelOrigin(CDesktop& desktop, const CWindowRecord& record,
    CWindowRecord*& topLevel, CPoint& origin, bool isWholeWindow)
{
    origin = {};
    if (!isWholeWindow)
    {
        const CRect area = GetClientArea(record);
        origin = {area.left, area.top};
    }
    // Adds up the offsets from the window to its top-level window. With a client area at (2, 2) in
    // a child placed at (10, 20), in a top-level window whose client area starts at (4, 24), the
    // origin is (16, 46). The top-level window's own position is left out, because its backing
    // store starts at its corner.
    CWindowRecord* current = desktop.Find(record.handle);
    while (current != nullptr && !IsTopLevel(desktop, *current))
    {
        CWindowRecord* const parent = desktop.Find(current->parent);
        const CRect parentArea = parent != nullptr ? GetClientArea(*parent) : CRect{};
        origin.x += current->rect.left + parentArea.left;
        origin.y += current->rect.top + parentArea.top;
        current = parent;
    }
    topLevel = current;
    // When the chain of parents breaks, topLevel is null and origin holds only a partial sum, so
    // neither may be used after false.
    return current != nullptr && !desktop.IsRoot(current->handle);
}

CRegion GetVisibleRegion(CDesktop& desktop, const CWindowRecord& record, bool isWholeWindow)
{
    const CRect ownArea = GetClientArea(record);
    // Where the window's client origin lies in the coordinates of the region.
    const CPoint clientOrigin =
        isWholeWindow ? CPoint{ownArea.left, ownArea.top} : CPoint{};
    // Starts from the full extent; every later step only takes away from it.
    CRegion region(isWholeWindow ? GetWindowBounds(record) : GetClientBounds(record));
    // Where the current window's client origin lies in the region's coordinates.
    CPoint offset = clientOrigin;
    const CWindowRecord* current = &record;
    while (true)
    {
        // Checked before the top-level test, so that a hidden top-level window empties the region
        // too.
        if (!IsDrawn(*current))
            return CRegion();
        if (IsTopLevel(desktop, *current))
            break;
        const CWindowRecord* const parent = desktop.Find(current->parent);
        if (parent == nullptr)
            return CRegion();
        const CRect currentArea = GetClientArea(*current);
        // Where the parent's client origin lies, seen from the region. For a client region with
        // the child at (10, 20) and its client area at (2, 2) inside, that is (-12, -22).
        const CPoint parentOffset{offset.x - currentArea.left - current->rect.left,
            offset.y - currentArea.top - current->rect.top};
        // The loop has ended before this for a top-level window, so other top-level windows are
        // not taken out: each has a backing store of its own.
        if ((current->style & Style::ClipSiblings) != 0)
            SubtractHigherSiblings(desktop, *current, *parent, parentOffset, region);
        region.Intersect(
            CRegion(OffsetRect(GetClientBounds(*parent), parentOffset.x, parentOffset.y)));
        offset = parentOffset;
        current = parent;
    }
    // Child rectangles are relative to the client area; clientOrigin moves them into window
    // coordinates for a whole-window region and is zero otherwise.
    if ((record.style & Style::ClipChildren) != 0)
        for (const WindowHandle child : record.children)
            if (const CWindowRecord* const other = desktop.Find(child);
                other != nullptr && (other->style & Style::Visible) != 0)
                region.Subtract(
                    CRegion(OffsetRect(other->rect, clientOrigin.x, clientOrigin.y)));
    return region;
}

cairo_surface_t* EnsureBackingStore(CWindowRecord& topLevel)
{
    // A window of no width or height still gets a store of at least one pixel each way.
    const int width = std::max(topLevel.rect.GetWidth(), 1);
    const int height = std::max(topLevel.rect.GetHeight(), 1);
    // The result is borrowed: the record keeps ownership, and a caller that holds on to it takes a
    // reference, as OpenDcTarget does.
    cairo_surface_t* const current = topLevel.backingStore.get();
    if (current != nullptr && cairo_image_surface_get_width(current) == width &&
        cairo_image_surface_get_height(current) == height)
        return current;
    cairo_surface_t* const made = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(made);
        // Without a new surface the old one stays in use at its old size; the result is null if
        // there was none.
        return current;
    }
    if (current != nullptr)
    {
        cairo_t* const context = cairo_create(made);
        cairo_set_source_surface(context, current, 0, 0);
        // SOURCE copies alpha as it is instead of blending. Growing from 100 to 120 pixels wide
        // leaves the 20 new columns transparent.
        cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
        cairo_paint(context);
        cairo_destroy(context);
    }
    // Done last, since the copying above reads the old store. A target opened earlier keeps the
    // old surface through its own reference.
    topLevel.backingStore.reset(made, &cairo_surface_destroy);
    return made;
}

CRect GetDcBounds(const CDcObject& dc)
{
    if (dc.isMemory)
    {
        const auto bitmap = FindGdiObject<CBitmapObject>(dc.state.bitmap);
        return bitmap != nullptr ? CRect{0, 0, bitmap->width, bitmap->height} : CRect{};
    }
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(dc.window);
    if (record == nullptr)
        return {};
    return dc.isWholeWindow ? GetWindowBounds(*record) : GetClientBounds(*record);
}

bool OpenDcTarget(const CDcObject& dc, bool writeBack, CDcTarget& target)
{
    if (dc.isMemory)
    {
        const auto bitmap = FindGdiObject<CBitmapObject>(dc.state.bitmap);
        if (bitmap == nullptr)
            return false;
        // The target must come in without a surface, as assigning here doesn't release an earlier
        // one.
        target.surface = OpenBitmapSurface(bitmap, writeBack);
        target.origin = {};
        target.bounds = {0, 0, bitmap->width, bitmap->height};
        target.drawable = CRegion(target.bounds);
        return target.surface != nullptr;
    }
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    CWindowRecord* const record = desktop.Find(dc.window);
    CWindowRecord* topLevel = nullptr;
    if (record == nullptr ||
        !FindTopLevelOrigin(desktop, *record, topLevel, target.origin, dc.isWholeWindow))
        return false;
    cairo_surface_t* const store = EnsureBackingStore(*topLevel);
    if (store == nullptr)
        return false;
    // An own reference keeps the pixels alive after the lock is let go, even if the store is
    // replaced; the target's destructor gives it back.
    target.surface = cairo_surface_reference(store);
    target.bounds = dc.isWholeWindow ? GetWindowBounds(*record) : GetClientBounds(*record);
    target.drawable = GetVisibleRegion(desktop, *record, dc.isWholeWindow);
    if (dc.paintRegion.has_value())
        target.drawable.Intersect(*dc.paintRegion);
    return true;
}

void ClipToRegion(cairo_t* context, const CRegion& region)
{
    // Drops a path left on the context, which would otherwise join the clip. With no rectangles
    // the path stays empty, and clipping to it lets nothing through.
    cairo_new_path(context);
    for (const CRect& rect : region.GetRects())
        cairo_rectangle(context, rect.left, rect.top, rect.GetWidth(), rect.GetHeight());
    cairo_clip(context);
}

} // namespace Platform
