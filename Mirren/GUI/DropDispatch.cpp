// The drop targets' side of a drag over a widget.
#include "Mirren/GUI/DropDispatch.h"

namespace Mirren::GUI
{

// Remembers one target between calls and turns pointer movement into matching leave and enter
// calls on the targets. Enter and Over answer the target's operation at once, while QueryDrop and
// Drop first go through SwitchTo, so a target not yet current is entered before it is asked or
// dropped on. A null target is a valid state, meaning the pointer is over none.
DragDropOperation CDropDispatch::Enter(IDragDropTarget* target, System::IClipboard& data,
                                       const IMouseEvent& event, std::int32_t allowed)
{
    if (current != nullptr && current != target)
        current->DragLeave();
    current = target;
    return current != nullptr ? current->DragEnter(data, event, allowed) : kDragDropNone;
}

DragDropOperation CDropDispatch::Over(IDragDropTarget* target, System::IClipboard& data,
                                      const IMouseEvent& event, std::int32_t allowed)
{
    if (target != current)
        return Enter(target, data, event, allowed);
    return current != nullptr ? current->DragOver(data, event, allowed) : kDragDropNone;
}

void CDropDispatch::Leave()
{
    // The member is cleared before the call, so code reached from DragLeave already sees no
    // current target.
    IDragDropTarget* const left = current;
    current = nullptr;
    if (left != nullptr)
        left->DragLeave();
}

// Unlike Enter, it does nothing for the target already current, so a drop does not enter it twice.
// The answer of DragEnter is dropped because the caller asks the target again right after.
void CDropDispatch::SwitchTo(IDragDropTarget* target, System::IClipboard& data,
                             const IMouseEvent& event, std::int32_t allowed)
{
    if (target == current)
        return;
    if (current != nullptr)
        current->DragLeave();
    current = target;
    if (current != nullptr)
        current->DragEnter(data, event, allowed);
}

DragDropOperation CDropDispatch::QueryDrop(IDragDropTarget* target, System::IClipboard& data,
                                           const IMouseEvent& event, std::int32_t allowed)
{
    SwitchTo(target, data, event, allowed);
    const DragDropOperation result =
        current != nullptr ? current->QueryDrop(data, event, allowed) : kDragDropNone;
    if (result == kDragDropNone)
        current = nullptr;
    return result;
}

DragDropOperation CDropDispatch::Drop(IDragDropTarget* target, System::IClipboard& data,
                                      const IMouseEvent& event, std::int32_t allowed)
{
    SwitchTo(target, data, event, allowed);
    // The target is forgotten before it handles the drop, so a later Leave does not reach it; the
    // local pointer carries the call.
    IDragDropTarget* const dropped = current;
    current = nullptr;
    return dropped != nullptr ? dropped->Drop(data, event, allowed) : kDragDropNone;
}

} // namespace Mirren::GUI
