// The focus, capture and hover bookkeeping of a hosted light widget tree.
#include "Mirren/GUI/LightWidgetAdapterInputManager.h"

#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/LightMouseTarget.h"
#include "Mirren/GUI/LightWidgetAdapterDragSource.h"
#include "Mirren/GUI/LightWidgetAdapterDropTarget.h"
#include "Mirren/GUI/LightWidgetAdapterMouseTarget.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/LightWidgetSearch.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/Win32Events.h"
#include "Mirren/GUI/WindowGeometry.h"

namespace Mirren::GUI
{

// Holds what a light widget tree shares as a window would: one focus, one capture and the
// registrations for dragging and dropping. SetFocus works together with the host's native focus,
// so a focus change can finish later through the host's keyboard target. Capture is a plain record
// that the mouse target reads when it routes events. The drag source and the drop target exist
// only while registrations are counted, and the host knows them by raw pointer. OnWidgetRemoved
// drops the references to a leaving widget from all of these.
CLightWidgetAdapter::CInputManager::CInputManager(IWidget& host, ILightWidget& root,
    CMouseTarget& mouseTarget)
    : host(host), root(root), mouseTarget(mouseTarget)
{
}

CLightWidgetAdapter::CInputManager::~CInputManager()
{
    // The host has only raw pointers to these two, so they are taken back before the members are
    // destroyed.
    if (dragSource)
        host.RemoveDragSource(dragSource.get());
    if (dropTarget)
        host.RemoveDropTarget(dropTarget.get());
}

ILightWidget* CLightWidgetAdapter::CInputManager::SetFocus(ILightWidget* widget)
{
    ILightWidget* previous = focus;
    // The new focus is stored before the old one is told, so a handler that asks for the focus
    // during OnKillFocus sees the new state.
    focus = widget;
    if (previous != nullptr && previous != widget)
        previous->GetKeyboardTarget()->OnKillFocus(Private::CDummyEvent());
    const bool wantsNativeFocus = widget != nullptr;
    // Moving the focus between two widgets of a focused host skips this branch. From an unfocused
    // host, the new widget is told by the native message, and telling it here too would notify it
    // twice.
    if (host.HasFocus() != wantsNativeFocus)
    {
        // The native focus message comes back through the host's keyboard target.
        host.SetFocus(wantsNativeFocus);
        return previous;
    }
    // The OnKillFocus handler may have moved the focus again; a widget that no longer has it is
    // not told that it does.
    if (widget != nullptr && focus == widget)
        widget->GetKeyboardTarget()->OnSetFocus(Private::CDummyEvent());
    return previous;
}

void CLightWidgetAdapter::CInputManager::FocusWidgetUnderMouse()
{
    if (!host.IsMouseOver() || !MayAutoFocusIn(&host))
        return;
    // No mouse event is at hand here, so the cursor position is asked from the system and
    // converted to client coordinates in place.
    Core::C2DPoint point;
    if (!GetCursorPosition(point) || !ScreenToClientPoint(host.GetNativeHandle(), point))
        return;
    ILightWidget* focusable = FindFocusTarget(root, point);
    if (focusable != nullptr && focusable->IsAutoFocus())
        focusable->SetFocus(true);
}

ILightWidget* CLightWidgetAdapter::CInputManager::SetCapture(ILightWidget* widget)
{
    // Only the record changes: neither widget is told and the native capture is not touched.
    ILightWidget* previous = capture;
    capture = widget;
    return previous;
}

void CLightWidgetAdapter::CInputManager::EnableDragSource(bool isEnabled)
{
    dragSourceCount += isEnabled ? 1 : -1;
    // The source is made when the count reaches 1 and given up when it is back at 0; with two
    // widgets enabled, disabling one leaves 1 and changes nothing.
    if (isEnabled && dragSourceCount == 1 && !dragSource)
    {
        dragSource = std::make_unique<CLightWidgetAdapterDragSource>(root);
        host.AddDragSource(dragSource.get());
    }
    else if (!isEnabled && dragSourceCount <= 0 && dragSource)
    {
        host.RemoveDragSource(dragSource.get());
        dragSource.reset();
    }
}

void CLightWidgetAdapter::CInputManager::RegisterDropType(const char* typeName, bool isAdded)
{
    // This counts registrations over all types together: one type added twice and another once
    // make 3, and the target lives until all three are removed.
    dropTypeCount += isAdded ? 1 : -1;
    // The host registers the target's types when it is added: it is added again after each
    // change so that the window system hears the current list.
    if (dropTarget)
        host.RemoveDropTarget(dropTarget.get());
    if (isAdded)
    {
        if (!dropTarget)
            dropTarget = std::make_unique<CLightWidgetAdapterDropTarget>(root);
        dropTarget->AddType(typeName);
    }
    else if (dropTypeCount <= 0)
    {
        // The host has already let go of the target above, so it can be deleted; its type counts
        // go with it and need no RemoveType.
        dropTarget.reset();
    }
    else if (dropTarget)
    {
        dropTarget->RemoveType(typeName);
    }
    if (dropTarget)
        host.AddDropTarget(dropTarget.get());
}

IDragDropSource* CLightWidgetAdapter::CInputManager::GetDragSource() const
{
    return dragSource.get();
}

IDragDropTarget* CLightWidgetAdapter::CInputManager::GetDropTarget() const
{
    return dropTarget.get();
}

void CLightWidgetAdapter::CInputManager::OnWidgetRemoved(ILightWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == focus)
    {
        // Cleared first, so that the widget's state no longer shows the focus when it is told.
        focus = nullptr;
        widget->GetKeyboardTarget()->OnKillFocus(Private::CDummyEvent());
    }
    // The capture ends without a notice to the widget.
    if (widget == capture)
        capture = nullptr;
    if (widget == mouseTarget.GetHover())
        mouseTarget.ClearHover();
    if (dropTarget)
        dropTarget->ForgetWidget(widget);
}

} // namespace Mirren::GUI
