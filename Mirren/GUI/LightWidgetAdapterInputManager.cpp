// The focus, capture and hover bookkeeping of a hosted light widget tree.
#include "Mirren/GUI/LightInputManager.h"

#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/LightMouseRouter.h"
#include "Mirren/GUI/LightMouseTarget.h"
#include "Mirren/GUI/LightWidgetAdapterDragSource.h"
#include "Mirren/GUI/LightWidgetAdapterDropTarget.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/LightWidgetSearch.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/Win32Events.h"
#include "Mirren/GUI/WindowGeometry.h"

namespace Mirren::GUI
{

CLightInputManager::CLightInputManager(IWidget& host, ILightWidget& root,
    CLightMouseRouter& mouseRouter)
    : host(host), root(root), mouseRouter(mouseRouter)
{
}

CLightInputManager::~CLightInputManager()
{
    if (dragSource)
        host.RemoveDragSource(dragSource.get());
    if (dropTarget)
        host.RemoveDropTarget(dropTarget.get());
}

ILightWidget* CLightInputManager::SetFocus(ILightWidget* widget)
{
    ILightWidget* previous = focus;
    focus = widget;
    if (previous != nullptr && previous != widget)
        previous->GetKeyboardTarget()->OnKillFocus(Private::CDummyEvent());
    const bool wantsNativeFocus = widget != nullptr;
    if (host.HasFocus() != wantsNativeFocus)
    {
        // The native focus message comes back through the host's keyboard target.
        host.SetFocus(wantsNativeFocus);
        return previous;
    }
    if (widget != nullptr && focus == widget)
        widget->GetKeyboardTarget()->OnSetFocus(Private::CDummyEvent());
    return previous;
}

void CLightInputManager::FocusWidgetUnderMouse()
{
    if (!host.IsMouseOver() || !MayAutoFocusIn(&host))
        return;
    Core::C2DPoint point;
    if (!GetCursorPosition(point) || !ScreenToClientPoint(host.GetNativeHandle(), point))
        return;
    ILightWidget* focusable = FindFocusTarget(root, point);
    if (focusable != nullptr && focusable->IsAutoFocus())
        focusable->SetFocus(true);
}

ILightWidget* CLightInputManager::SetCapture(ILightWidget* widget)
{
    ILightWidget* previous = capture;
    capture = widget;
    return previous;
}

void CLightInputManager::EnableDragSource(bool isEnabled)
{
    dragSourceCount += isEnabled ? 1 : -1;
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

void CLightInputManager::RegisterDropType(const char* typeName, bool isAdded)
{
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
        dropTarget.reset();
    }
    else if (dropTarget)
    {
        dropTarget->RemoveType(typeName);
    }
    if (dropTarget)
        host.AddDropTarget(dropTarget.get());
}

IDragDropSource* CLightInputManager::GetDragSource() const
{
    return dragSource.get();
}

IDragDropTarget* CLightInputManager::GetDropTarget() const
{
    return dropTarget.get();
}

void CLightInputManager::OnWidgetRemoved(ILightWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == focus)
    {
        // Cleared first, so that the widget's state no longer shows the focus when it is told.
        focus = nullptr;
        widget->GetKeyboardTarget()->OnKillFocus(Private::CDummyEvent());
    }
    if (widget == capture)
        capture = nullptr;
    if (widget == mouseRouter.GetHover())
        mouseRouter.ClearHover();
    if (dropTarget)
        dropTarget->ForgetWidget(widget);
}

} // namespace Mirren::GUI
