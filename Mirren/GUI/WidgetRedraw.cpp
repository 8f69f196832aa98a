// The windowed widget base's redraw requests: the window's own area, translucent and (on request)
// all framework child widgets under it, the translucent framework widgets stacked above it, and
// the deferred update of synchronous widgets.
#include "Mirren/GUI/WindowedWidgetBase.h"

#include "Mirren/Containers/Iterator.h"
#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/WidgetIterator.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/GUI/WindowProperties.h"

#include "Platform/GdiFlags.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <memory>

namespace Mirren::GUI
{

namespace WidgetRedrawDetail
{
// NoChildren leaves the child windows to RedrawChildren, which picks them by translucency; Frame
// includes the non-client area.
constexpr unsigned kRedrawFlags =
    Platform::Rdw::Invalidate | Platform::Rdw::Erase | Platform::Rdw::NoChildren |
    Platform::Rdw::Frame;

// The window rectangle on the screen in physical pixels; empty for a dead handle.
Core::C2DRectangle GetScreenRectangle(Platform::WindowHandle window)
{
    Platform::CRect rect;
    if (!Platform::GetWindowRect(window, rect))
        return {};
    return {rect.left, rect.top, rect.GetWidth(), rect.GetHeight()};
}

Core::C2DRectangle Offset(const Core::C2DRectangle& rect, int dx, int dy)
{
    return {rect.x + dx, rect.y + dy, rect.width, rect.height};
}

bool IsEmpty(const Core::C2DRectangle& rect)
{
    return rect.width <= 0 || rect.height <= 0;
}

// The part of a screen rectangle that the window covers, in the window's own coordinates.
Core::C2DRectangle CoveredPart(Platform::WindowHandle window, const Core::C2DRectangle& onScreen)
{
    // For the screen area (100, 100) sized 50 x 50 and a window at (120, 110) sized 100 x 100, the
    // common part is (120, 110) sized 30 x 40, returned as (0, 0) sized 30 x 40.
    const Core::C2DRectangle windowRect = GetScreenRectangle(window);
    return Offset(Core::Intersection(onScreen, windowRect), -windowRect.x, -windowRect.y);
}

IWidget* GetFrameworkWidget(Platform::WindowHandle window)
{
    return dynamic_cast<IWidget*>(GetWidgetFromHandle(window));
}
} // namespace WidgetRedrawDetail

// Takes physical pixels counted from the window's outer corner. It reaches this window and the
// children below it, but not the windows stacked above; Invalidate adds those.
void CWidgetBase::Redraw(const Core::C2DRectangle& physicalRectangle, bool includeChildren)
{
    if (window == Platform::kNoWindow)
        return;
    Core::C2DRectangle clientRect = physicalRectangle;
    if (IsChildWindow(window))
    {
        // The rectangle starts at the outer corner; the window system counts from the client's.
        const Core::C2DRectangle outer = WidgetRedrawDetail::GetScreenRectangle(window);
        // With a border of 2 pixels the outer corner is (-2, -2) in client coordinates, so a
        // rectangle at (0, 0) moves there and covers the border too.
        Platform::CPoint corner{outer.x, outer.y};
        Platform::ScreenToClient(window, corner);
        clientRect = WidgetRedrawDetail::Offset(clientRect, corner.x, corner.y);
    }
    const Platform::CRect rect{clientRect.x, clientRect.y,
        static_cast<int>(clientRect.GetRight()), static_cast<int>(clientRect.GetBottom())};
    Platform::RedrawWindow(window, &rect, Platform::GdiHandle{}, WidgetRedrawDetail::kRedrawFlags);
    // One posted command serves all the redraws made until it runs. If Post fails, the flag stays
    // false and the next Redraw tries again.
    if (isSynchronousUpdate && !isUpdatePending)
        isUpdatePending = GetThreadInvoker().Post(&updateCommand, false);
    RedrawChildren(physicalRectangle, includeChildren);
}

void CWidgetBase::RedrawChildren(const Core::C2DRectangle& physicalRectangle,
    bool includeChildren)
{
    const Core::C2DRectangle windowRect = WidgetRedrawDetail::GetScreenRectangle(window);
    const Core::C2DRectangle onScreen =
        WidgetRedrawDetail::Offset(physicalRectangle, windowRect.x, windowRect.y);
    CWidgetIterator children(this, false);
    for (children.First(); !children.IsDone(); children.Next())
    {
        IWidget* const child = children.GetCurrent();
        // A child skipped here is not descended into either: without includeChildren, a
        // translucent widget inside an opaque child is not reached.
        if (!child->IsVisible() || !(child->IsTranslucent() || includeChildren))
            continue;
        const Core::C2DRectangle part =
            WidgetRedrawDetail::CoveredPart(child->GetNativeHandle(), onScreen);
        // The child's Redraw repeats this for its own children, with the rectangle already cut to
        // the child.
        if (!WidgetRedrawDetail::IsEmpty(part))
            child->Redraw(part, includeChildren);
    }
}

void CWidgetBase::Invalidate(const Core::C2DRectangle& rectangle)
{
    if (window == Platform::kNoWindow)
        return;
    // The rectangle comes in logical units. Each axis has its own factor, as width and height are
    // measured separately.
    const double factorX = GetMeasuredScaleFactor(window, size.width, true);
    const double factorY = GetMeasuredScaleFactor(window, size.height, false);
    const Core::C2DRectangle physical = ScaleRectangle(rectangle, factorX, factorY);
    Redraw(physical, false);
    // A hidden widget shows through nothing, so what lies above it need not be painted again.
    if (isVisible)
        RedrawTranslucentAbove(physical);
}

void CWidgetBase::RedrawTranslucentAbove(const Core::C2DRectangle& physicalRectangle)
{
    // Screen coordinates serve every level of the walk alike.
    const Core::C2DRectangle windowRect = WidgetRedrawDetail::GetScreenRectangle(window);
    const Core::C2DRectangle onScreen =
        WidgetRedrawDetail::Offset(physicalRectangle, windowRect.x, windowRect.y);
    Platform::WindowHandle current = window;
    // Siblings above the window come first, then those above its parent, and so on: for a button
    // in a panel, the widgets over the button and then those over the panel. The climb ends at a
    // window that is not a child or at a parent without a framework widget.
    while (IsChildWindow(current))
    {
        for (Platform::WindowHandle above = Platform::GetWindow(current, Platform::Gw::HwndPrev);
             above != Platform::kNoWindow;
             above = Platform::GetWindow(above, Platform::Gw::HwndPrev))
        {
            IWidget* const widget = WidgetRedrawDetail::GetFrameworkWidget(above);
            // IsWindowVisible also requires all ancestors to be visible, which the widget's own
            // flag does not tell.
            if (widget == nullptr || !Platform::IsWindowVisible(above) || !widget->IsTranslucent())
                continue;
            const Core::C2DRectangle part = WidgetRedrawDetail::CoveredPart(above, onScreen);
            // Redraw and not Invalidate: Invalidate would start another climb from each widget
            // found, over siblings this loop visits anyway.
            if (!WidgetRedrawDetail::IsEmpty(part))
                widget->Redraw(part, false);
        }
        current = Platform::GetParent(current);
        if (WidgetRedrawDetail::GetFrameworkWidget(current) == nullptr)
            return;
    }
}

void CWidgetBase::RunUpdate()
{
    if (window != Platform::kNoWindow)
        Platform::UpdateWindow(window);
    // Cleared only after the synchronous paint: a Redraw made during it finds the flag set and
    // posts nothing, so its area waits for an ordinary paint message.
    isUpdatePending = false;
}

} // namespace Mirren::GUI
