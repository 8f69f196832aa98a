// The widget state layer: stored properties applied to the native window when one exists, the
// z-order placements, focus, opacity and geometry over the window helpers.
#include "Mirren/GUI/WidgetRoot.h"

#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/SharedCursor.h"
#include "Mirren/GUI/WidgetAdapter.h"
#include "Mirren/GUI/WidgetIterator.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/GUI/WindowGeometry.h"

#include "Platform/Focus.h"
#include "Platform/MessageQueue.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <algorithm>
#include <cmath>

namespace Mirren::GUI
{

CWidgetRoot::CWidgetRoot() = default;

CWidgetRoot::~CWidgetRoot()
{
    // Listeners are told while the members here are still intact, but the derived destructors have
    // already run, so only this layer may be used. The native window is merely forgotten, not
    // destroyed.
    deleteEvents.Notify();
    window = Platform::kNoWindow;
    delete cursor;
    cursor = nullptr;
}

// The state is stored before the window is changed, so that the Enable message sent meanwhile sees
// no difference and the event is raised once, from here. It is raised without a window too.
void CWidgetRoot::SetEnabled(bool enabled)
{
    if (enabled == isEnabled)
        return;
    isEnabled = enabled;
    if (window != Platform::kNoWindow)
    {
        EnableNativeWindow(window, enabled);
        InvalidateAll();
    }
    enableEvents.Notify();
}

void CWidgetRoot::SetSize(const Core::C2DSize& newSize)
{
    // newSize may refer to the member size itself, as in HandleDpiChangeAfterParent, and the Size
    // message sent during SetOuterSize overwrites that member. requestedSize keeps the wanted
    // value, and if a listener calls SetSize meanwhile, the newer request is the one stored at the
    // end.
    requestedSize = newSize;
    if (window != Platform::kNoWindow)
        SetOuterSize(window, newSize);
    size = requestedSize;
}

Platform::WindowHandle CWidgetRoot::GetOwnerWindowHandle() const
{
    return window == Platform::kNoWindow ? Platform::kNoWindow : GetTopLevelAncestor(window);
}

void CWidgetRoot::SetVisible(bool visible)
{
    if (visible == isVisible)
        return;
    isVisible = visible;
    // Raised before the window changes, and also without one: a listener sees the new flag while
    // IsShown may still give the old answer.
    visibilityEvents.Notify();
    if (window == Platform::kNoWindow)
        return;
    // Redraw requests have no effect on a hidden window, so this one comes before hiding and the
    // other after showing.
    if (!visible)
        InvalidateAll();
    ShowNativeWindow(window, visible);
    if (visible)
        InvalidateAll();
}

bool CWidgetRoot::IsShown() const
{
    // Asks the window, not the stored flag: a widget set visible inside a hidden parent is not
    // shown.
    return window != Platform::kNoWindow && Platform::IsWindowVisible(window);
}

void CWidgetRoot::SetPosition(const Core::C2DPoint& newPosition)
{
    Core::C2DPoint target = newPosition;
    if (host != nullptr)
    {
        // The window is placed in its parent's coordinates, so the host's offset is added: (10,
        // 20) in a host at (100, 50) goes to (110, 70). The Move message subtracts it again.
        const Core::C2DPoint hostPosition = host->GetPositionInWindow();
        target = {target.x + hostPosition.x, target.y + hostPosition.y};
    }
    // A window already in place is not moved, and a top-level window is not moved at all; for it
    // only the stored position changes.
    if (window != Platform::kNoWindow && IsChildWindow(window) &&
        GetChildPosition(window) != target)
        SetChildPosition(window, target);
    position = newPosition;
}

void CWidgetRoot::MoveBy(const Core::C2DPoint& offset)
{
    if (window != Platform::kNoWindow && IsChildWindow(window) && (offset.x != 0 || offset.y != 0))
        MoveChildBy(window, offset);
    position = {position.x + offset.x, position.y + offset.y};
}

void CWidgetRoot::BringToFront()
{
    if (window != Platform::kNoWindow)
        SetWindowToTop(window);
}

void CWidgetRoot::SendToBack()
{
    if (window != Platform::kNoWindow)
        SetWindowToBottom(window);
}

void CWidgetRoot::PlaceAbove(IWidget& sibling)
{
    if (window != Platform::kNoWindow)
        SetWindowAbove(window, sibling.GetNativeHandle());
}

void CWidgetRoot::PlaceBelow(IWidget& sibling)
{
    if (window != Platform::kNoWindow)
        SetWindowBelow(window, sibling.GetNativeHandle());
}

void CWidgetRoot::SetFocus(bool hasFocus)
{
    // Giving up the focus acts only when this widget holds it, so the focus of another window is
    // left alone.
    if (hasFocus)
        SetNativeFocus(window);
    else if (HasFocus())
        Platform::SetFocus(Platform::kNoWindow);
}

bool CWidgetRoot::HasFocus() const
{
    // Without the qualifier the name would find this member and not the helper for windows.
    return GUI::HasFocus(window);
}

void CWidgetRoot::SetOpacity(float newOpacity)
{
    // A NaN has no place in 0 to 1 and would pass the clamp: the opacity stays as it was.
    if (std::isnan(newOpacity))
        return;
    const float clamped = std::clamp(newOpacity, 0.0F, 1.0F);
    // A top-level window gets the value even when it equals the stored one, since its native
    // opacity may not have been set yet.
    if (window != Platform::kNoWindow && !IsChildWindow(window))
        GUI::SetOpacity(window, clamped);
    if (clamped == opacity)
        return;
    // Stored before the event, because listeners such as CWidgetDrawer read the new value back
    // from the widget.
    opacity = clamped;
    InvalidateAll();
    opacityEvents.Notify();
}

bool CWidgetRoot::HitTest(const Core::C2DPoint& point) const
{
    return GUI::HitTest(window, point);
}

Core::TArgEventProvider<const IKeyEvent&>* CWidgetRoot::GetKeyDownEvents(IKeyEventFilter* filter)
{
    return keyDownManager.GetKeyEvents(filter);
}

Core::TArgEventProvider<const IKeyEvent&>* CWidgetRoot::GetKeyUpEvents(IKeyEventFilter* filter)
{
    return keyUpManager.GetKeyEvents(filter);
}

void CWidgetRoot::InvalidateAll()
{
    if (window != Platform::kNoWindow)
        Invalidate(Core::C2DRectangle{0, 0, size.width, size.height});
}

void CWidgetRoot::SetCursor(ICursor* newCursor)
{
    // The copy comes first: the given cursor may be the widget's own.
    ICursor* const copy = newCursor == nullptr ? nullptr : newCursor->Clone();
    // The widget owns its copy, which lives until the next call or the destructor.
    delete cursor;
    cursor = copy;
}

IWidget* CWidgetRoot::GetParentWidget()
{
    if (window == Platform::kNoWindow || !IsChildWindow(window))
        return nullptr;
    // The parent window need not belong to the framework; a foreign one is represented by its
    // adapter.
    return GetWidgetForWindow(Platform::GetParent(window));
}

Core::C2DPoint CWidgetRoot::GetPositionInWindow() const
{
    if (host == nullptr)
        return position;
    // The host adds its own host's offset in turn, so nested hosts sum up: 5 in a host at 10 in a
    // host at 100 gives 115.
    const Core::C2DPoint hostPosition = host->GetPositionInWindow();
    return {position.x + hostPosition.x, position.y + hostPosition.y};
}

void CWidgetRoot::Destroy()
{
    if (window == Platform::kNoWindow)
        return;
    // The Destroy message is handled inside this call while window is still set, so the handlers
    // can use it. The widget itself must survive the call, as the member is cleared afterwards.
    Platform::DestroyWindow(window);
    window = Platform::kNoWindow;
}

Core::C2DSize CWidgetRoot::GetClientSize() const
{
    // Without a window there is no frame to subtract, so the whole stored size counts as client
    // area.
    return window == Platform::kNoWindow ? size : GetClientSizeFromOuterSize(window, size);
}

Core::C2DRectangle CWidgetRoot::GetClientArea() const
{
    if (window == Platform::kNoWindow)
        return {0, 0, size.width, size.height};
    return GetClientRectFromOuterSize(window, size);
}

double CWidgetRoot::GetScaleFactor() const
{
    return window == Platform::kNoWindow ? 1.0 : GetWindowScaleFactor(window);
}

void CWidgetRoot::SendNativeEvent(INativeEvent& event)
{
    if (window == Platform::kNoWindow)
        return;
    // The answer replaces the event's result; without a window the event keeps the one it had.
    event.SetResult(
        Platform::SendMessage(window, event.GetMessageId(), event.GetWParam(), event.GetLParam()));
}

void CWidgetRoot::SetParent(IWidget& parent)
{
    // Without a window, or for a top-level one, nothing happens and the parent is not remembered.
    if (window != Platform::kNoWindow && IsChildWindow(window))
        ReparentChild(window, parent.GetNativeHandle());
}

Containers::IIterator<IWidget>* CWidgetRoot::GetChildren(bool includeForeign)
{
    // The caller owns the iterator. It starts out done, so First or FirstFromTop must be called
    // before reading from it.
    return new CWidgetIterator(this, includeForeign);
}

Core::C2DPoint CWidgetRoot::GetScreenPosition() const
{
    return GetFrameOrigin(window);
}

} // namespace Mirren::GUI
