// A windowed widget's part in drag and drop: its registry of sources and targets, its window's
// registration as a drop target while both exist, and the drag started from a left-button press
// once the pointer leaves the drag rectangle.
#pragma once

#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/DragDropHelper.h"
#include "Platform/Types.h"

#include <cstdint>

namespace Mirren::GUI
{

class IMouseEvent;

// Owned by its widget, which forwards its drag-and-drop registrations and tells it the window
// (after creation, and null after destruction) and the left-button and mouse-move input. The
// window is registered as a drop target only while it exists and at least one drop target is
// registered. GUI thread only.
class CWin32DragDropHelper
{
public:
    // The objects the window system calls during a drag, defined with the data objects.
    class CWin32DropSource;
    class CWin32DropTarget;
    class Win32DragDataObject;

    CWin32DragDropHelper() = default;
    CWin32DragDropHelper(const CWin32DragDropHelper&) = delete;
    CWin32DragDropHelper& operator=(const CWin32DragDropHelper&) = delete;
    // Revokes the window's drop-target registration; ends no drag in progress.
    ~CWin32DragDropHelper();

    // Registry operations; the adds always succeed.
    bool AddDragSource(IDragDropSource* source);
    bool RemoveDragSource(IDragDropSource* source);
    // Registers the window as a drop target when it exists and is not registered yet.
    bool AddDropTarget(IDragDropTarget* target);
    // Revokes the registration when the last drop target went.
    bool RemoveDropTarget(IDragDropTarget* target);
    [[nodiscard]] IDragDropSource* FindDragSource(const Core::C2DPoint& point) const;
    [[nodiscard]] IDragDropTarget* FindDropTarget(const Core::C2DPoint& point) const;

    // The widget's window, null before its creation and after its destruction; moves the
    // drop-target registration from the old window to the new one.
    void SetWindow(Platform::WindowHandle window);
    [[nodiscard]] Platform::WindowHandle GetWindow() const { return window; }
    // The window is registered as a drop target.
    [[nodiscard]] bool IsRegisteredAsDropTarget() const { return dropTarget != nullptr; }

    // At the left-button press: chooses the source under the pointer, which stays pending until
    // the button goes up; true when there is one.
    bool OnLeftButtonDown(const IMouseEvent& event);
    // While a button is down: runs the drag of the pending source once the pointer left the drag
    // rectangle around the press and the source allowed operations; true when a drag ran (the
    // drag loop runs inside this call).
    bool OnMouseMove(const IMouseEvent& event);
    void OnLeftButtonUp();

    // The source of the press, null when none is pending.
    [[nodiscard]] IDragDropSource* GetPendingSource() const { return pendingSource; }

private:
    void RegisterAsDropTarget();
    void Unregister();
    // Runs the drag loop with its data object, drop source and picture; reports the end to the
    // source.
    void RunDrag(const IMouseEvent& event, std::int32_t allowed);

    CDragDropHelper registry;
    Platform::WindowHandle window = Platform::kNoWindow;
    // One reference held while registered.
    CWin32DropTarget* dropTarget = nullptr;
    IDragDropSource* pendingSource = nullptr;
    Core::C2DPoint pressPoint;
};

} // namespace Mirren::GUI
