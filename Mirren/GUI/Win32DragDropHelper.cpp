// A windowed widget's drag and drop: registrations, the window's drop target, the drag start.
#include "Mirren/GUI/Win32DragDropHelper.h"

#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/DragDrop.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/Win32DropObjects.h"
#include "Platform/Metrics.h"

#include <cstdlib>

namespace Mirren::GUI
{

// Keeps the window's drop-target registration in step with two conditions, a window and at least
// one drop target, and turns a left-button press into a drag. Changes to either condition go
// through RegisterAsDropTarget and Unregister, which return at once when there is nothing to do. A
// press stores the source under the pointer, later moves are measured from that press until the
// drag runs, and the button going up forgets the source.
CWin32DragDropHelper::~CWin32DragDropHelper()
{
    Unregister();
    window = Platform::kNoWindow;
    if (dropTarget == nullptr)
        return;
    dropTarget->Release();
    dropTarget = nullptr;
    Platform::OleUninitialize();
}

bool CWin32DragDropHelper::AddDragSource(IDragDropSource* source)
{
    registry.AddDragSource(source);
    return true;
}

bool CWin32DragDropHelper::RemoveDragSource(IDragDropSource* source)
{
    if (!registry.RemoveDragSource(source))
        return false;
    // Its owner may destroy it now: a press must not keep it pending.
    if (source == pendingSource)
        pendingSource = nullptr;
    return true;
}

bool CWin32DragDropHelper::AddDropTarget(IDragDropTarget* target)
{
    registry.AddDropTarget(target);
    // Also a fresh attempt when the window system refused an earlier registration.
    RegisterAsDropTarget();
    return true;
}

bool CWin32DragDropHelper::RemoveDropTarget(IDragDropTarget* target)
{
    if (!registry.RemoveDropTarget(target))
        return false;
    if (!registry.HasDropTargets())
        Unregister();
    return true;
}

IDragDropSource* CWin32DragDropHelper::FindDragSource(const Core::C2DPoint& point) const
{
    return registry.FindDragSource(point);
}

IDragDropTarget* CWin32DragDropHelper::FindDropTarget(const Core::C2DPoint& point) const
{
    return registry.FindDropTarget(point);
}

void CWin32DragDropHelper::SetWindow(Platform::WindowHandle newWindow)
{
    if (newWindow == window)
        return;
    // Has to run while window still names the old window, since the revocation goes by that
    // handle.
    Unregister();
    window = newWindow;
    if (window != Platform::kNoWindow && registry.HasDropTargets())
        RegisterAsDropTarget();
}

void CWin32DragDropHelper::RegisterAsDropTarget()
{
    if (window == Platform::kNoWindow || dropTarget != nullptr)
        return;
    // Comes before the drop target is made, because its constructor already creates a COM object
    // and RegisterDragDrop needs OLE initialized. Balanced by one OleUninitialize on refusal or in
    // Unregister.
    Platform::OleInitialize(nullptr);
    dropTarget = new CWin32DropTarget(*this);
    if (Platform::RegisterDragDrop(window, dropTarget) == Platform::Hr::Ok)
        return;
    // Refused (a target of someone else's on the window): holding ours would later revoke theirs.
    dropTarget->Release();
    dropTarget = nullptr;
    Platform::OleUninitialize();
}

void CWin32DragDropHelper::Unregister()
{
    if (window == Platform::kNoWindow || dropTarget == nullptr)
        return;
    Platform::RevokeDragDrop(window);
    // Released before OLE is shut down, as the target's destructor releases COM objects of its
    // own.
    dropTarget->Release();
    dropTarget = nullptr;
    Platform::OleUninitialize();
}

bool CWin32DragDropHelper::OnLeftButtonDown(const IMouseEvent& event)
{
    const Core::C2DPoint position = event.GetPosition();
    bool isFound = false;
    if (registry.HasDragSources() && event.IsButtonDown(MouseButton::kLeftButton))
    {
        pendingSource = registry.FindDragSource(position);
        isFound = pendingSource != nullptr;
    }
    pressPoint = position;
    return isFound;
}

bool CWin32DragDropHelper::OnMouseMove(const IMouseEvent& event)
{
    if (pendingSource == nullptr || !event.IsButtonDown(MouseButton::kLeftButton))
        return false;
    const Core::C2DPoint position = event.GetPosition();
    // Half the metric is allowed on either side of the press, and the comparison is strict: with a
    // metric of 4, a distance of 2 does nothing and 3 on either axis starts the drag.
    const int halfWidth = GetSystemMetric(Platform::Sm::CxDrag) / 2;
    const int halfHeight = GetSystemMetric(Platform::Sm::CyDrag) / 2;
    const bool hasLeftRectangle = std::abs(position.x - pressPoint.x) > halfWidth ||
                                  std::abs(position.y - pressPoint.y) > halfHeight;
    if (!hasLeftRectangle)
        return false;
    // The source gets the press point, where the user took hold, and not the current position. If
    // it answers 0 it stays pending and is asked again on the next move.
    const std::int32_t allowed = pendingSource->BeginDrag(pressPoint, event);
    if (allowed == 0)
        return false;
    // The pending source has to stay set while the drag loop runs, because the drop source looks
    // it up for its feedback.
    RunDrag(event, allowed & kDragDropAllOperations);
    pendingSource = nullptr;
    return true;
}

void CWin32DragDropHelper::OnLeftButtonUp()
{
    pendingSource = nullptr;
}

} // namespace Mirren::GUI
