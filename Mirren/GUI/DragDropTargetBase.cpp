// A drop target made of data receivers, with observable drop state.
#include "Mirren/GUI/DragDropTargetBase.h"

#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/TypeNamesIterator.h"

namespace Mirren::GUI
{

// Turns the calls of a drag into an operation chosen from the modifier keys, the operations
// allowed and what the receivers can read. Enter, over and drop query go through Offer, which
// updates the observable operation and dropping state; DragLeave and Drop put both back to idle.
// SetEnabled, ChangeOperation and ChangeDropping store the new value before they notify, so a
// listener reads the new state, and stay silent when nothing changes.
void CDragDropTargetBase::SetEnabled(bool enabled)
{
    if (enabled == isEnabled)
        return;
    isEnabled = enabled;
    enabledEvents.Notify();
}

// A null receiver is still appended but adds no types, which is why the loops over the receivers
// test for null. The type names are read once, here, so types a receiver gains later do not join
// the set.
bool CDragDropTargetBase::AddDataReceiver(IClipboardDataReceiver* receiver, std::int32_t operations)
{
    receivers.push_back({receiver, operations});
    if (receiver != nullptr)
    {
        ForEachTypeName(receiver->GetSupportedTypes(),
                        [&](const char* name)
                        {
                            // A std::string must not be built from a null pointer, so null names
                            // are skipped.
                            if (name != nullptr)
                                supportedTypes.insert(name);
                        });
    }
    return true;
}

// A modifier counts only when its operation is in the set. With Ctrl held and a set of move and
// link, the Ctrl test fails and the loop answers move; with Ctrl and Alt both held and all three
// present, copy wins because Ctrl is tested first.
DragDropOperation CDragDropTargetBase::ChooseOperation(const IMouseEvent& event,
                                                       std::int32_t operations)
{
    if (event.IsModifierDown(ModifierKey::kCtrl) && (operations & kDragDropCopy) != 0)
        return kDragDropCopy;
    if (event.IsModifierDown(ModifierKey::kAlt) && (operations & kDragDropLink) != 0)
        return kDragDropLink;
    for (DragDropOperation preferred : {kDragDropMove, kDragDropCopy, kDragDropLink})
    {
        if ((operations & preferred) != 0)
            return preferred;
    }
    return kDragDropNone;
}

bool CDragDropTargetBase::AcceptsPoint(const Core::C2DPoint&)
{
    return IsEnabled();
}

Containers::IConstValueIterator<const char*>* CDragDropTargetBase::GetSupportedTypes()
{
    return new CTypeNamesIterator(
        std::vector<std::string>(supportedTypes.begin(), supportedTypes.end()));
}

// The operations of all receivers that can read the data are joined, then cut down to the allowed
// ones. If copy and move are allowed and the only receiver able to read takes copy, the set is
// copy alone and the answer is copy even without Ctrl.
DragDropOperation CDragDropTargetBase::Offer(System::IClipboard& data, const IMouseEvent& event,
                                             std::int32_t allowed)
{
    std::int32_t readable = 0;
    for (const CReceiverEntry& entry : receivers)
    {
        if (entry.receiver != nullptr && entry.receiver->CanReceive(data))
            readable |= entry.operations;
    }
    const DragDropOperation chosen = ChooseOperation(event, allowed & readable);
    ChangeOperation(chosen);
    // Dropping stays set when a later move brings the operation back to none.
    if (operation != kDragDropNone)
        ChangeDropping(true);
    return chosen;
}

DragDropOperation CDragDropTargetBase::DragEnter(System::IClipboard& data, const IMouseEvent& event,
                                                 std::int32_t allowed)
{
    return Offer(data, event, allowed);
}

DragDropOperation CDragDropTargetBase::DragOver(System::IClipboard& data, const IMouseEvent& event,
                                                std::int32_t allowed)
{
    return Offer(data, event, allowed);
}

void CDragDropTargetBase::DragLeave()
{
    ChangeOperation(kDragDropNone);
    ChangeDropping(false);
}

DragDropOperation CDragDropTargetBase::QueryDrop(System::IClipboard& data, const IMouseEvent& event,
                                                 std::int32_t allowed)
{
    return Offer(data, event, allowed);
}

// Does not stop at the first taker: a later receiver still gets the data, and one success is
// enough for true.
bool CDragDropTargetBase::HandToReceivers(System::IClipboard& data)
{
    bool isTaken = false;
    for (const CReceiverEntry& entry : receivers)
    {
        if (entry.receiver != nullptr && entry.receiver->CanReceive(data) &&
            entry.receiver->Receive(data))
            isTaken = true;
    }
    return isTaken;
}

DragDropOperation CDragDropTargetBase::Drop(System::IClipboard& data, const IMouseEvent& event,
                                            std::int32_t allowed)
{
    DragDropOperation chosen = ChooseOperation(event, allowed);
    ChangeOperation(chosen);
    // Listeners are told before the receivers get the data, and also when no operation was chosen.
    droppedEvents.Notify();
    // A drop that no operation allows moves no data: the source is told nothing happened, so a
    // receiver taking the data would duplicate or lose it.
    if (chosen != kDragDropNone && !HandToReceivers(data))
    {
        chosen = kDragDropNone;
        ChangeOperation(chosen);
    }
    // Dropping ends first, so its listeners can still read the final operation; the local variable
    // keeps that operation for the answer after the reset.
    ChangeDropping(false);
    ChangeOperation(kDragDropNone);
    return chosen;
}

void CDragDropTargetBase::ChangeOperation(std::int32_t newOperation)
{
    if (newOperation == operation)
        return;
    operation = newOperation;
    operationEvents.Notify();
}

void CDragDropTargetBase::ChangeDropping(bool dropping)
{
    if (dropping == isDropping)
        return;
    isDropping = dropping;
    droppingEvents.Notify();
}

} // namespace Mirren::GUI
