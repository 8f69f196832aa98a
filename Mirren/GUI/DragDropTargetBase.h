// A drop target made of data receivers, each with the operations it takes data by, with the
// state of a drag over it (dropping, operation offered, drops) for listeners to follow.
#pragma once

#include "Mirren/Core/Enable.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/GUI/DragDrop.h"

#include <set>
#include <string>
#include <vector>

namespace Mirren::GUI
{

// Accepts every point while enabled (derived classes narrow it). Receivers are borrowed: whoever
// adds one keeps it alive while it is added. GUI thread only.
class CDragDropTargetBase : public virtual Core::IEnable, public virtual IDragDropTarget
{
public:
    CDragDropTargetBase() = default;
    CDragDropTargetBase(const CDragDropTargetBase&) = delete;
    CDragDropTargetBase& operator=(const CDragDropTargetBase&) = delete;

    [[nodiscard]] bool IsEnabled() const override { return isEnabled; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return enabledEvents; }
    void SetEnabled(bool enabled) override;

    // Appends the receiver with the operations it takes data by; its types join the supported
    // ones. Always true.
    bool AddDataReceiver(IClipboardDataReceiver* receiver, std::int32_t operations);

    // The operation offered to the current drag, 0 when none.
    [[nodiscard]] std::int32_t GetOperation() const { return operation; }
    [[nodiscard]] bool IsDropping() const { return isDropping; }
    [[nodiscard]] Core::IEventProvider& GetOperationEvents() { return operationEvents; }
    [[nodiscard]] Core::IEventProvider& GetDroppingEvents() { return droppingEvents; }
    // Notified at every drop on this target.
    [[nodiscard]] Core::IEventProvider& GetDroppedEvents() { return droppedEvents; }

    // The operation a drop performs from an event's modifiers and a set of operations: copy with
    // Ctrl, link with Alt, else move, copy, link in that order of preference; none when the set
    // holds none of them.
    [[nodiscard]] static DragDropOperation ChooseOperation(const IMouseEvent& event,
                                                           std::int32_t operations);

    // IDragDropTarget. Enter, over and a drop query offer what the drag allows and the receivers
    // that can read the data take.
    [[nodiscard]] bool AcceptsPoint(const Core::C2DPoint& point) override;
    [[nodiscard]] Containers::IConstValueIterator<const char*>* GetSupportedTypes() override;
    DragDropOperation DragEnter(System::IClipboard& data, const IMouseEvent& event,
                                std::int32_t allowed) override;
    DragDropOperation DragOver(System::IClipboard& data, const IMouseEvent& event,
                               std::int32_t allowed) override;
    void DragLeave() override;
    DragDropOperation QueryDrop(System::IClipboard& data, const IMouseEvent& event,
                                std::int32_t allowed) override;
    // Hands the data to every receiver that can read it, unless the allowed operations leave no
    // operation to perform; none when no receiver took it.
    DragDropOperation Drop(System::IClipboard& data, const IMouseEvent& event,
                           std::int32_t allowed) override;

private:
    struct CReceiverEntry
    {
        IClipboardDataReceiver* receiver;
        std::int32_t operations;
    };

    DragDropOperation Offer(System::IClipboard& data, const IMouseEvent& event,
                            std::int32_t allowed);
    [[nodiscard]] bool HandToReceivers(System::IClipboard& data);
    void ChangeOperation(std::int32_t newOperation);
    void ChangeDropping(bool dropping);

    bool isEnabled = true;
    Core::CEventProvider enabledEvents;
    std::vector<CReceiverEntry> receivers;
    std::set<std::string> supportedTypes;
    std::int32_t operation = kDragDropNone;
    bool isDropping = false;
    Core::CEventProvider droppingEvents;
    Core::CEventProvider operationEvents;
    Core::CEventProvider droppedEvents;
};

} // namespace Mirren::GUI
