// A drag source made of data providers, with the state of its drag (running, operation shown)
// for listeners to follow, and commands run after a drag that moved the data away.
#pragma once

#include "Mirren/Core/Enable.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/GUI/DragDrop.h"

#include <map>
#include <string>
#include <vector>

namespace Mirren::Core
{
class ICommand;
}

namespace Mirren::GUI
{

// Accepts every point while enabled (derived classes narrow it). Providers, commands and the
// image are borrowed: whoever adds them keeps them alive while they are added. GUI thread only.
class CDragDropSourceBase : public virtual Core::IEnable, public virtual IDragDropSource
{
public:
    CDragDropSourceBase() = default;
    CDragDropSourceBase(const CDragDropSourceBase&) = delete;
    CDragDropSourceBase& operator=(const CDragDropSourceBase&) = delete;

    [[nodiscard]] bool IsEnabled() const override { return isEnabled; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return enabledEvents; }
    void SetEnabled(bool enabled) override;

    // Maps each type the provider writes to it, unless another provider has that type already;
    // true when at least one type was added.
    bool AddDataProvider(IClipboardDataProvider* provider);
    // Run in order after a drag that ended with a move, when moves are allowed.
    void AddMoveCommand(Core::ICommand* command);
    // What BeginDrag answers; initially copy and move.
    void SetAllowedOperations(std::int32_t operations) { allowedOperations = operations; }
    void SetDragImage(Graphics::I2DGraphics* image) { dragImage = image; }

    // The operation shown during a drag, 0 outside one.
    [[nodiscard]] std::int32_t GetOperation() const { return operation; }
    [[nodiscard]] bool IsDragging() const { return isDragging; }
    [[nodiscard]] Core::IEventProvider& GetOperationEvents() { return operationEvents; }
    [[nodiscard]] Core::IEventProvider& GetDraggingEvents() { return draggingEvents; }

    // IClipboardDataProvider: the mapped types in string order; the mapped provider writes.
    [[nodiscard]] Containers::IConstValueIterator<const char*>* GetSupportedTypes() override;
    bool WriteData(System::IClipboard& data, const char* typeName) override;

    // IDragDropSource.
    [[nodiscard]] bool AcceptsPoint(const Core::C2DPoint& point) override;
    [[nodiscard]] Graphics::I2DGraphics* GetDragImage() override { return dragImage; }
    void GetDragImagePosition(Core::C2DPoint& position) override;
    [[nodiscard]] bool HasType(const char* typeName) override;
    std::int32_t BeginDrag(const Core::C2DPoint& pressPoint, const IMouseEvent& event) override;
    // Follows the operation; false: the drag's own cursors are shown.
    bool SetDragOperation(DragDropOperation newOperation) override;
    // Listeners see the final operation, then the move commands run, then 0.
    void EndDrag(DragDropOperation finalOperation) override;

private:
    void ChangeOperation(std::int32_t newOperation);
    void ChangeDragging(bool dragging);
    [[nodiscard]] IClipboardDataProvider* FindProvider(const char* typeName) const;

    bool isEnabled = true;
    Core::CEventProvider enabledEvents;
    std::map<std::string, IClipboardDataProvider*> providers;
    std::vector<Core::ICommand*> moveCommands;
    std::int32_t operation = kDragDropNone;
    bool isDragging = false;
    Core::CEventProvider draggingEvents;
    Core::CEventProvider operationEvents;
    Graphics::I2DGraphics* dragImage = nullptr;
    std::int32_t allowedOperations = kDragDropCopy | kDragDropMove;
};

} // namespace Mirren::GUI
