// The child window widget's painting: the update region as clip, the back buffers with their
// dirty region, and what shows through a translucent child (its parent and the siblings below
// it, each with its own children) painted first.
#include "Mirren/GUI/ChildWindowWidget.h"

#include "Mirren/Graphics/AdaptedCairoSurface.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/Graphics/Offscreen.h"
#include "Mirren/Graphics/Simple2DRegion.h"
#include "Mirren/GUI/WidgetAdapter.h"
#include "Mirren/GUI/WidgetDrawer.h"
#include "Mirren/GUI/WidgetIterator.h"
#include "Mirren/GUI/Win32Events.h"
#include "Mirren/GUI/WindowAttributes.h"

#include "Platform/DeviceContext.h"
#include "Platform/Drawing.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/GdiRegion.h"
#include "Platform/Messages.h"
#include "Platform/Paint.h"
#include "Platform/WindowTree.h"

#include <cstring>
#include <vector>

namespace Mirren::GUI
{

namespace ChildWindowPaintingDetail
{
// GetClipRgn's answer when the context has a clip region.
constexpr int kHasClipRegion = 1;
// Buffering modes.
constexpr std::int32_t kCompatibleBuffer = 1;
// The depth of the mode 2 back buffer.
constexpr int kDibBufferBits = 24;

// A region that deletes itself; the handle is null when the window system refused it.
class CRegionHolder
{
public:
    // Starts as an empty region because CombineRgn, SetRectRgn and GetClipRgn fill an existing
    // region and do not create one.
    CRegionHolder() : handle(Platform::CreateRectRgn(0, 0, 0, 0)) {}
    // A copy would delete the same handle twice.
    CRegionHolder(const CRegionHolder&) = delete;
    CRegionHolder& operator=(const CRegionHolder&) = delete;
    ~CRegionHolder()
    {
        if (handle != Platform::kNoGdiObject)
            Platform::DeleteObject(handle);
    }

    Platform::GdiHandle handle;
};

// An error counts as empty, so a region the window system could not create leads to no painting
// instead of unbounded painting.
bool IsEmptyRegion(Platform::GdiHandle region)
{
    Platform::CRect box;
    const int kind = Platform::GetRgnBox(region, box);
    return kind == Platform::RegionKind::Null || kind == Platform::RegionKind::Error;
}

// Combines the region (device context coordinates before the viewport) into the clip.
void SelectRegionAsClip(Platform::DcHandle dc, Platform::GdiHandle region)
{
    // Clip regions are in device coordinates and ignore the viewport origin, so the region is
    // shifted by it first: with the origin at (10, 20), a region from (0, 0) to (50, 30) clips
    // (10, 20) to (60, 50). The window system copies the region, which is why it can be shifted
    // back for the caller. The clip only narrows, so callers wrap this in SaveDC and RestoreDC.
    Platform::CPoint origin;
    Platform::GetViewportOrgEx(dc, &origin);
    Platform::OffsetRgn(region, origin.x, origin.y);
    Platform::ExtSelectClipRgn(dc, region, Platform::RegionOp::And);
    Platform::OffsetRgn(region, -origin.x, -origin.y);
}

// The window's outer rectangle in the client coordinates of another window.
Platform::CRect RectangleIn(Platform::WindowHandle window, Platform::WindowHandle reference)
{
    // Only the corner is converted and the size is carried over. A 100 by 50 window at screen
    // (300, 200), seen from a client area starting at (250, 150), gives (50, 50, 150, 100). An
    // unreadable window gives an empty rectangle.
    Platform::CRect rect;
    if (!Platform::GetWindowRect(window, rect))
        return {};
    Platform::CPoint corner{rect.left, rect.top};
    Platform::ScreenToClient(reference, corner);
    return {corner.x, corner.y, corner.x + rect.GetWidth(), corner.y + rect.GetHeight()};
}

// Declared ahead because it and PaintChildSubtree call each other down the widget tree.
void PaintSubtree(IWidget& widget, Platform::DcHandle dc, Platform::GdiHandle region);

// Paints a child (a window of parentWindow) with its subtree where it meets region (parent
// coordinates).
void PaintChildSubtree(IWidget& child, Platform::WindowHandle parentWindow, Platform::DcHandle dc,
    Platform::GdiHandle region)
{
    // The region is copied, moved into the child's coordinates and cut to its bounds. For a 100 by
    // 50 child at (30, 40), the region (20, 20, 80, 60) becomes (-10, -20, 50, 20) and then (0, 0,
    // 50, 20).
    const Platform::CRect place = RectangleIn(child.GetNativeHandle(), parentWindow);
    CRegionHolder childRegion;
    Platform::CombineRgn(childRegion.handle, region, Platform::kNoGdiObject,
        Platform::RegionOp::Copy);
    Platform::OffsetRgn(childRegion.handle, -place.left, -place.top);
    CRegionHolder bounds;
    Platform::SetRectRgn(bounds.handle, 0, 0, place.GetWidth(), place.GetHeight());
    Platform::CombineRgn(childRegion.handle, childRegion.handle, bounds.handle,
        Platform::RegionOp::And);
    // Ends the descent for a whole branch that does not touch the region.
    if (IsEmptyRegion(childRegion.handle))
        return;
    // The child region decides only whether to descend; the clip in force stays the one already in
    // the context. Saving the state keeps whatever the child's drawing changes from reaching its
    // siblings.
    const int saved = Platform::SaveDC(dc);
    Platform::CPoint previous;
    Platform::OffsetViewportOrgEx(dc, place.left, place.top, &previous);
    PaintSubtree(child, dc, childRegion.handle);
    Platform::SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
    Platform::RestoreDC(dc, saved);
}

// The widget's own drawing, then its visible framework children from the bottom up.
void PaintSubtree(IWidget& widget, Platform::DcHandle dc, Platform::GdiHandle region)
{
    // A widget that is not a CWidgetBase has no drawer to call, but its children are still
    // visited.
    if (auto* const base = dynamic_cast<CWidgetBase*>(&widget))
        base->GetPaintDrawer().Draw(dc);
    CWidgetIterator children(&widget, false);
    for (children.First(); !children.IsDone(); children.Next())
    {
        IWidget* const child = children.GetCurrent();
        if (child->IsVisible())
            PaintChildSubtree(*child, widget.GetNativeHandle(), dc, region);
    }
}

// The context's origin stands for the widget's client origin. Any other widget (a top-level
// window) draws through its window's printing, which puts the frame at the origin and the client
// area at its place in the window: the origin moves back by that place first, so that the
// client background, not the frame or caption, lies behind a translucent child.
void PaintWithOwnBackground(CWidgetBase& widget, Platform::DcHandle dc, Platform::GdiHandle region)
{
    // For a child window this can climb further: if it is translucent too, it paints its own
    // parent first, and so on up to an opaque widget or a top-level window.
    if (auto* const childWidget = dynamic_cast<CWidget*>(&widget))
    {
        childWidget->PaintWithBackground(dc, region);
        return;
    }
    const Platform::WindowHandle window = widget.GetNativeHandle();
    // Measured against its own client area, the outer rectangle has a negative corner: with an 8
    // pixel border and a 31 pixel caption it is (-8, -31), and shifting the origin by that puts
    // the client area at the old origin.
    const Platform::CRect frame = RectangleIn(window, window);
    const int saved = Platform::SaveDC(dc);
    Platform::CPoint previous;
    Platform::OffsetViewportOrgEx(dc, frame.left, frame.top, &previous);
    widget.GetPaintDrawer().Draw(dc);
    Platform::SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
    Platform::RestoreDC(dc, saved);
}
} // namespace ChildWindowPaintingDetail

void CWidget::Paint()
{
    // The update region has to be fetched before BeginPaint, which validates the window and leaves
    // it empty. The paint structure afterwards offers only a bounding rectangle.
    Graphics::CSimple2DRegion update(Platform::CreateRectRgn(0, 0, 0, 0), true);
    Platform::GetUpdateRgn(window, update.GetHandle(), false);
    Platform::CPaintStruct paint;
    const Platform::DcHandle dc = Platform::BeginPaint(window, paint);
    if (dc == Platform::kNoDc)
        return;
    update.IntersectWith({paint.paintRect.left, paint.paintRect.top,
        paint.paintRect.GetWidth(), paint.paintRect.GetHeight()});
    if (!update.IsEmpty())
    {
        // Mode 0 draws straight to the window; other modes go through a back buffer.
        if (bufferingMode == 0)
        {
            const int saved = Platform::SaveDC(dc);
            ChildWindowPaintingDetail::SelectRegionAsClip(dc, update.GetHandle());
            PaintWithBackground(dc, update.GetHandle());
            Platform::RestoreDC(dc, saved);
        }
        else
            PaintBuffered(dc, update.GetHandle());
    }
    // Reached even when there was nothing to draw, since a successful BeginPaint must be matched.
    Platform::EndPaint(window, paint);
}

void CWidget::PaintBuffered(Platform::DcHandle paintDc, Platform::GdiHandle updateRegion)
{
    if (!EnsureBackBuffer())
    {
        PaintDirtyPart(paintDc, updateRegion);
        return;
    }
    // EnsureBackBuffer drops the buffer of the mode not in use, so the one that is set is the
    // current one.
    const Platform::GdiHandle buffer = dibBuffer != nullptr
                                           ? dibBuffer->GetNativeHandle()
                                           : compatibleBuffer->GetNativeHandle();
    const Platform::DcHandle memory = Platform::CreateCompatibleDC(paintDc);
    const Platform::GdiHandle previous = Platform::SelectObject(memory, buffer);
    // Only what is both dirty and due for update is redrawn; the rest of the update region is
    // copied from what earlier paints left in the buffer.
    PaintDirtyPart(memory, updateRegion);
    CopyBackBuffer(paintDc, memory, updateRegion);
    // The buffer outlives this context and is selected again on the next paint, so it must be
    // taken out before the context is deleted.
    Platform::SelectObject(memory, previous);
    Platform::DeleteDC(memory);
}

bool CWidget::EnsureBackBuffer()
{
    Platform::CRect client;
    Platform::GetClientRect(window, client);
    const Core::C2DSize clientSize{client.GetWidth(), client.GetHeight()};
    // An empty client area has nothing to buffer, so both bitmaps are let go until it has a size
    // again.
    if (clientSize.width <= 0 || clientSize.height <= 0)
    {
        dibBuffer.reset();
        compatibleBuffer.reset();
        return false;
    }
    if (bufferingMode == ChildWindowPaintingDetail::kCompatibleBuffer)
    {
        dibBuffer.reset();
        // A buffer of the right size is kept along with its dirty region, which is what lets
        // unchanged parts be copied without drawing them again.
        if (compatibleBuffer != nullptr && compatibleBuffer->GetSize() == clientSize)
            return true;
        const Platform::DcHandle windowDc = Platform::GetDC(window);
        std::unique_ptr<Graphics::IAdaptedDrawSurface> reference(
            Graphics::CreateAdaptedDrawSurface(windowDc));
        compatibleBuffer = std::make_unique<Graphics::CDDBOffscreen>(clientSize, reference.get());
        // The surface only wraps the borrowed window context, so it is detached and destroyed
        // before that context goes back to the window system.
        if (reference != nullptr)
            reference->DetachNativeSurface();
        reference.reset();
        Platform::ReleaseDC(window, windowDc);
    }
    else
    {
        compatibleBuffer.reset();
        if (dibBuffer != nullptr && dibBuffer->GetSize() == clientSize)
            return true;
        dibBuffer = std::make_unique<Graphics::CDIBBitmap>(clientSize,
            ChildWindowPaintingDetail::kDibBufferBits);
    }
    // A new buffer holds nothing yet: copying from it before painting all of it would show
    // garbage where nothing was dirty.
    FreeDirtyRegion();
    // In client coordinates like the update region, so the two can be combined directly.
    dirtyRegion = Platform::CreateRectRgn(0, 0, clientSize.width, clientSize.height);
    const Platform::GdiHandle buffer = dibBuffer != nullptr
                                           ? dibBuffer->GetNativeHandle()
                                           : compatibleBuffer->GetNativeHandle();
    return buffer != Platform::kNoGdiObject;
}

void CWidget::PaintDirtyPart(Platform::DcHandle dc, Platform::GdiHandle updateRegion)
{
    // No region at all means nothing is dirty and the buffer can be copied as it is.
    if (dirtyRegion == Platform::kNoGdiObject)
        return;
    ChildWindowPaintingDetail::CRegionHolder part;
    Platform::CombineRgn(part.handle, updateRegion, dirtyRegion, Platform::RegionOp::And);
    if (!ChildWindowPaintingDetail::IsEmptyRegion(part.handle))
    {
        const int saved = Platform::SaveDC(dc);
        ChildWindowPaintingDetail::SelectRegionAsClip(dc, part.handle);
        PaintWithBackground(dc, part.handle);
        Platform::RestoreDC(dc, saved);
    }
    // Dirty parts outside this update stay for a later paint: with (0, 0, 100, 20) dirty and (0,
    // 0, 40, 20) updated, (40, 0, 100, 20) remains.
    Platform::CombineRgn(dirtyRegion, dirtyRegion, part.handle, Platform::RegionOp::Diff);
    // Freed once empty, which restores the null handle that stands for a clean buffer.
    if (ChildWindowPaintingDetail::IsEmptyRegion(dirtyRegion))
        FreeDirtyRegion();
}

void CWidget::CopyBackBuffer(Platform::DcHandle paintDc, Platform::DcHandle memory,
    Platform::GdiHandle updateRegion)
{
    // The compatible buffer is copied whole in one call, and the clip that BeginPaint set limits
    // it to the update region. The other buffer is copied rectangle by rectangle.
    if (compatibleBuffer != nullptr)
    {
        const Core::C2DSize bufferSize = compatibleBuffer->GetSize();
        Platform::BitBlt(paintDc, 0, 0, bufferSize.width, bufferSize.height, memory, 0, 0,
            Platform::Rop::SrcCopy);
        return;
    }
    // Called without a buffer, GetRegionData answers how many bytes it needs; the second call
    // fills them.
    const std::uint32_t bytes = Platform::GetRegionData(updateRegion, 0, nullptr);
    if (bytes < sizeof(Platform::CRegionDataHeader))
        return;
    std::vector<std::uint8_t> data(bytes);
    auto* const header = reinterpret_cast<Platform::CRegionDataHeader*>(data.data());
    if (Platform::GetRegionData(updateRegion, bytes, header) == 0)
        return;
    for (std::uint32_t index = 0; index < header->count; ++index)
    {
        // The rectangles follow the header, whose own size field says where they start: with a
        // 32-byte header and 16-byte rectangles, index 2 lies at 32 + 2 * 16 = 64. An entry that
        // would run past the data ends the copy.
        const std::size_t offset = header->size + index * sizeof(Platform::CRect);
        if (offset + sizeof(Platform::CRect) > data.size())
            return;
        Platform::CRect rect;
        // Copied out because the vector holds plain bytes, not rectangle objects.
        std::memcpy(&rect, data.data() + offset, sizeof(rect));
        Platform::BitBlt(paintDc, rect.left, rect.top, rect.GetWidth(), rect.GetHeight(), memory,
            rect.left, rect.top, Platform::Rop::SrcCopy);
    }
}

// Draws the widget itself but not its children; PaintSubtree is the one that descends. An opaque
// widget skips the work of painting what lies behind it.
void CWidget::PaintWithBackground(Platform::DcHandle dc, Platform::GdiHandle region)
{
    if (IsTranslucent())
        PaintBehind(dc, region);
    GetPaintDrawer().Draw(dc);
}

void CWidget::PaintBehind(Platform::DcHandle dc, Platform::GdiHandle region)
{
    const Platform::WindowHandle parentWindow = Platform::GetParent(window);
    IWidget* const parent = GetWidgetForWindow(parentWindow);
    auto* const parentBase = dynamic_cast<CWidgetBase*>(parent);
    // Without a framework parent there is no drawer to ask, so nothing is painted behind the
    // widget.
    if (parentBase == nullptr)
        return;
    // The origin moves back and the region forward by the same amount. For a widget at (30, 40) in
    // its parent, the parent's point (30, 40) lands on the widget's (0, 0), while the region (0,
    // 0, 50, 20) becomes (30, 40, 80, 60) in parent coordinates.
    const Platform::CRect place = ChildWindowPaintingDetail::RectangleIn(window, parentWindow);
    const int saved = Platform::SaveDC(dc);
    Platform::CPoint previous;
    Platform::OffsetViewportOrgEx(dc, -place.left, -place.top, &previous);
    ChildWindowPaintingDetail::CRegionHolder parentRegion;
    Platform::CombineRgn(parentRegion.handle, region, Platform::kNoGdiObject,
        Platform::RegionOp::Copy);
    Platform::OffsetRgn(parentRegion.handle, place.left, place.top);
    // The parent comes before the siblings because they lie on top of it.
    ChildWindowPaintingDetail::PaintWithOwnBackground(*parentBase, dc, parentRegion.handle);
    CWidgetIterator siblings(parent, false);
    for (siblings.First(); !siblings.IsDone(); siblings.Next())
    {
        IWidget* const sibling = siblings.GetCurrent();
        // Siblings come from the bottom up, so those from here on are this widget itself and the
        // ones above it, which must not show through.
        if (sibling == static_cast<IWidget*>(this))
            break;
        if (sibling->IsVisible())
            ChildWindowPaintingDetail::PaintChildSubtree(*sibling, parentWindow, dc,
                parentRegion.handle);
    }
    Platform::SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
    Platform::RestoreDC(dc, saved);
}

void CWidget::EraseBackground(INativeEvent& event)
{
    // A nonzero result tells the window system that the background is taken care of, even when
    // nothing is drawn here and the paint message does all the work.
    event.SetResult(1);
    if (!paintOnErase)
        return;
    const auto dc = static_cast<Platform::DcHandle>(event.GetWParam());
    ChildWindowPaintingDetail::CRegionHolder region;
    // The clip comes in device coordinates, so the viewport origin is subtracted, the reverse of
    // SelectRegionAsClip. Without a clip the whole client area stands in.
    if (Platform::GetClipRgn(dc, region.handle) == ChildWindowPaintingDetail::kHasClipRegion)
    {
        Platform::CPoint origin;
        Platform::GetViewportOrgEx(dc, &origin);
        Platform::OffsetRgn(region.handle, -origin.x, -origin.y);
    }
    else
    {
        Platform::CRect client;
        Platform::GetClientRect(window, client);
        Platform::SetRectRgn(region.handle, 0, 0, client.right, client.bottom);
    }
    // Painting may erase again (a translucent parent): the flag is off meanwhile.
    paintOnErase = false;
    PaintWithBackground(dc, region.handle);
    paintOnErase = true;
}

// Only a clip region that exists and is empty suppresses the drawing, since nothing could show
// through it.
void CWidget::PrintClient(INativeEvent& event)
{
    const auto dc = static_cast<Platform::DcHandle>(event.GetWParam());
    ChildWindowPaintingDetail::CRegionHolder clip;
    // A context without a clip region draws everywhere.
    if (Platform::GetClipRgn(dc, clip.handle) != ChildWindowPaintingDetail::kHasClipRegion ||
        !ChildWindowPaintingDetail::IsEmptyRegion(clip.handle))
        PaintContent(dc);
}

} // namespace Mirren::GUI
