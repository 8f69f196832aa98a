// The objects through which the window system's drag loop reaches a widget: the drop source of a
// drag started from it, and the drop target registered on its window.
#pragma once

#include "Mirren/GUI/DropDispatch.h"
#include "Mirren/GUI/RefObjectBase.h"
#include "Mirren/GUI/Win32DragDropHelper.h"
#include "Platform/DragDrop.h"

namespace Platform
{
class IDropTargetHelper;
}

namespace Mirren::GUI
{

// Lives for one drag; the helper that runs the drag gives the pending source.
class CWin32DragDropHelper::CWin32DropSource final : public TRefObjectBase<Platform::IDropSource>
{
public:
    explicit CWin32DropSource(const CWin32DragDropHelper& owner) : owner(owner) {}

    // Escape cancels, even with the button down; the left button up drops.
    Platform::HResult QueryContinueDrag(bool isEscapePressed, std::uint32_t keyState) override;
    // The pending source follows the effect; the drag's cursors unless it set one itself.
    Platform::HResult GiveFeedback(std::uint32_t effect) override;

private:
    const CWin32DragDropHelper& owner;
};

// Registered on the widget's window while it has drop targets; between the entry of a drag and
// its leave or drop it holds the drag's data object and the widget target it is over. Positions
// reach the targets in logical client coordinates of the window.
class CWin32DragDropHelper::CWin32DropTarget final : public TRefObjectBase<Platform::IDropTarget>
{
public:
    explicit CWin32DropTarget(const CWin32DragDropHelper& owner);

    Platform::HResult DragEnter(Platform::IDataObject* data, std::uint32_t keyState,
                                Platform::CPoint point, std::uint32_t* effect) override;
    Platform::HResult DragOver(std::uint32_t keyState, Platform::CPoint point,
                               std::uint32_t* effect) override;
    Platform::HResult DragLeave() override;
    // Asks the target for the drop first and drops with the operation it answered as the only
    // one allowed.
    Platform::HResult Drop(Platform::IDataObject* data, std::uint32_t keyState,
                           Platform::CPoint point, std::uint32_t* effect) override;

private:
    ~CWin32DropTarget() override;
    void Hold(Platform::IDataObject* newData);
    [[nodiscard]] Core::C2DPoint ToClient(Platform::CPoint point) const;

    const CWin32DragDropHelper& owner;
    Platform::IDropTargetHelper* imageHelper = nullptr;
    Platform::IDataObject* data = nullptr;
    CDropDispatch dispatch;
};

} // namespace Mirren::GUI
