// The drop source and drop target of a widget's drag and drop.
#include "Mirren/GUI/Win32DropObjects.h"

#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/DragDropMouseEvent.h"
#include "Mirren/GUI/Win32DataObjectClipboard.h"
#include "Platform/DataTransfer.h"
#include "Platform/DragImage.h"
#include "Platform/Mouse.h"
#include "Platform/WindowTree.h"

namespace Mirren::GUI
{

using DropSourceOfHelper = CWin32DragDropHelper::CWin32DropSource;
using DropTargetOfHelper = CWin32DragDropHelper::CWin32DropTarget;

namespace Win32DropObjectsEffects
{
// The effects a drag may pass on.
constexpr std::uint32_t kEffectBits = 7;

// A target's answer as the drag reads it: one operation, or none for anything else.
std::uint32_t ToEffect(DragDropOperation operation)
{
    // The operation is passed through the effect conversion as if it were an effect, so the two
    // must share their numeric values.
    return static_cast<std::uint32_t>(OperationFromEffect(static_cast<std::uint32_t>(operation)));
}
} // namespace Win32DropObjectsEffects

Platform::HResult DropSourceOfHelper::QueryContinueDrag(bool isEscapePressed,
                                                        std::uint32_t keyState)
{
    // Tested before the button, so Escape cancels even if the button was released at the same
    // moment.
    if (isEscapePressed)
        return Platform::Hr::Cancel;
    // Only the left button keeps the drag going, matching the press that started it. Letting it go
    // means a drop.
    if ((keyState & Platform::Mk::LButton) != 0)
        return Platform::Hr::Ok;
    return Platform::Hr::Drop;
}

Platform::HResult DropSourceOfHelper::GiveFeedback(std::uint32_t effect)
{
    // Null once the source has been removed from the helper during its own drag. The system's
    // cursors then take over.
    IDragDropSource* source = owner.GetPendingSource();
    if (source == nullptr)
        return Platform::Hr::UseDefaultCursors;
    // Ok tells the drag loop that the source has set a cursor itself. Otherwise the loop shows the
    // default one.
    return source->SetDragOperation(OperationFromEffect(effect)) ? Platform::Hr::Ok
                                                                 : Platform::Hr::UseDefaultCursors;
}

DropTargetOfHelper::CWin32DropTarget(const CWin32DragDropHelper& owner) : owner(owner)
{
    void* helper = nullptr;
    // Needs OLE initialized by whoever creates the target. On failure imageHelper stays null and
    // drags work without the picture, which is why its uses are guarded.
    if (Platform::CoCreateInstance(Platform::kDragDropHelperClassId, nullptr,
                                   Platform::kInProcessServer, Platform::IDropTargetHelper::kId,
                                   &helper) == Platform::Hr::Ok)
        imageHelper = static_cast<Platform::IDropTargetHelper*>(helper);
}

DropTargetOfHelper::~CWin32DropTarget()
{
    if (imageHelper != nullptr)
        imageHelper->Release();
    // Lets go of a data object still held if the target is destroyed in the middle of a drag.
    Hold(nullptr);
}

void DropTargetOfHelper::Hold(Platform::IDataObject* newData)
{
    // The new reference is taken before the old one is given up. Drop may pass the object held
    // since DragEnter, and releasing first could destroy it.
    if (newData != nullptr)
        newData->AddRef();
    if (data != nullptr)
        data->Release();
    data = newData;
}

Core::C2DPoint DropTargetOfHelper::ToClient(Platform::CPoint point) const
{
    const Platform::WindowHandle window = owner.GetWindow();
    // Converts this function's own copy in place, so the callers keep the screen point for the
    // image helper. The origin is moved before scaling: at a scale of 1.5, client x 300 becomes
    // 200.
    Platform::ScreenToClient(window, point);
    return PhysicalToLogical(window, Core::C2DPoint(point.x, point.y));
}

Platform::HResult DropTargetOfHelper::DragEnter(Platform::IDataObject* newData,
                                                std::uint32_t keyState, Platform::CPoint point,
                                                std::uint32_t* effect)
{
    if (effect == nullptr)
        return Platform::Hr::InvalidArgument;
    // Kept for the whole visit, because DragOver is given no data object and reads this one.
    Hold(newData);
    const Core::C2DPoint position = ToClient(point);
    Win32DataObjectClipboard view(data);
    const CDragDropMouseEvent event(keyState, position);
    *effect = Win32DropObjectsEffects::ToEffect(
        dispatch.Enter(owner.FindDropTarget(position), view, event,
                       static_cast<std::int32_t>(*effect & Win32DropObjectsEffects::kEffectBits)));
    // Called after the dispatch so that the picture reflects the effect the target chose, not the
    // one offered.
    if (imageHelper != nullptr)
        imageHelper->DragEnter(owner.GetWindow(), data, &point, *effect);
    return Platform::Hr::Ok;
}

Platform::HResult DropTargetOfHelper::DragOver(std::uint32_t keyState, Platform::CPoint point,
                                               std::uint32_t* effect)
{
    if (effect == nullptr)
        return Platform::Hr::InvalidArgument;
    // The target is looked up anew at each move, since one window can hold several and the pointer
    // may be over none. The offered effect is masked before use: 0x80000001 becomes 1.
    const Core::C2DPoint position = ToClient(point);
    Win32DataObjectClipboard view(data);
    const CDragDropMouseEvent event(keyState, position);
    *effect = Win32DropObjectsEffects::ToEffect(
        dispatch.Over(owner.FindDropTarget(position), view, event,
                      static_cast<std::int32_t>(*effect & Win32DropObjectsEffects::kEffectBits)));
    if (imageHelper != nullptr)
        imageHelper->DragOver(&point, *effect);
    return Platform::Hr::Ok;
}

Platform::HResult DropTargetOfHelper::DragLeave()
{
    // Leaving needs no view of the data, so the reference can go before the dispatch is told.
    Hold(nullptr);
    dispatch.Leave();
    if (imageHelper != nullptr)
        imageHelper->DragLeave();
    return Platform::Hr::Ok;
}

Platform::HResult DropTargetOfHelper::Drop(Platform::IDataObject* newData, std::uint32_t keyState,
                                           Platform::CPoint point, std::uint32_t* effect)
{
    if (effect == nullptr)
        return Platform::Hr::InvalidArgument;
    Hold(newData);
    const Core::C2DPoint position = ToClient(point);
    // Looked up once, so that the query and the drop below reach the same target.
    IDragDropTarget* target = owner.FindDropTarget(position);
    {
        Win32DataObjectClipboard view(data);
        const CDragDropMouseEvent event(keyState, position);
        // The offered effects are first narrowed to one answer, and that answer, not the original
        // offer, is passed to the drop. What the drop returns then goes back to the drag's source
        // as the effect.
        const DragDropOperation query = dispatch.QueryDrop(
            target, view, event,
            static_cast<std::int32_t>(*effect & Win32DropObjectsEffects::kEffectBits));
        *effect = Win32DropObjectsEffects::ToEffect(dispatch.Drop(target, view, event, query));
    }
    // Has to come before the data object is let go, as it is handed over here.
    if (imageHelper != nullptr)
        imageHelper->Drop(data, &point, *effect);
    // A drop ends the visit without a DragLeave, so the reference is given up here.
    Hold(nullptr);
    return Platform::Hr::Ok;
}

} // namespace Mirren::GUI
