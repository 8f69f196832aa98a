// What takes part in drag and drop: the operations a drop performs, the objects a widget registers
// to be dragged from or dropped on, and the providers and receivers that write and read the typed
// data through a clipboard view of the drag.
#pragma once

#include <cstdint>

namespace Mirren::Core
{
struct C2DPoint;
}

namespace Mirren::Containers
{
template<class T>
class IConstValueIterator;
}

namespace Mirren::System
{
class IClipboard;
}

namespace Mirren::Graphics
{
class I2DGraphics;
}

namespace Mirren::GUI
{

class IMouseEvent;

// What a drop does with the data; a set of allowed operations combines the three bits. The values
// are the window system's drop effects, so an effect passes as an operation unchanged.
enum DragDropOperation : std::int32_t
{
    kDragDropNone = 0,
    kDragDropCopy = 1,
    kDragDropMove = 2,
    kDragDropLink = 4,
};

// The only bits an allowed-operations value passes on.
inline constexpr std::int32_t kDragDropAllOperations =
    kDragDropCopy | kDragDropMove | kDragDropLink;

// Reads a drop effect as an operation: a single known bit, else none (combined bits included).
[[nodiscard]] constexpr DragDropOperation OperationFromEffect(std::uint32_t effect) noexcept
{
    return effect == kDragDropCopy || effect == kDragDropMove || effect == kDragDropLink
               ? static_cast<DragDropOperation>(effect)
               : kDragDropNone;
}

// Writes data of the types it names into a clipboard view. Type names are UTF-8.
class IClipboardDataProvider
{
public:
    // A new iterator over the type names it can write; the caller deletes it.
    [[nodiscard]] virtual Containers::IConstValueIterator<const char*>* GetSupportedTypes() = 0;
    // Writes its data of that type into data; false when it has none of that type.
    virtual bool WriteData(System::IClipboard& data, const char* typeName) = 0;
    virtual ~IClipboardDataProvider() {}
};

// Reads data of the types it names from a clipboard view and applies it.
class IClipboardDataReceiver
{
public:
    // A new iterator over the type names it can read; the caller deletes it.
    [[nodiscard]] virtual Containers::IConstValueIterator<const char*>* GetSupportedTypes() = 0;
    // Data holds something it can read.
    [[nodiscard]] virtual bool CanReceive(System::IClipboard& data) = 0;
    // Reads and applies it; false when nothing was taken.
    virtual bool Receive(System::IClipboard& data) = 0;
    virtual ~IClipboardDataReceiver() {}
};

// Something that can be dragged away from a widget. Points are logical client coordinates of
// the widget. Destroyed through IClipboardDataProvider.
class IDragDropSource : public virtual IClipboardDataProvider
{
public:
    // A drag may start at this point.
    [[nodiscard]] virtual bool AcceptsPoint(const Core::C2DPoint& point) = 0;
    // The picture shown under the pointer during the drag; null: none. Not handed over.
    [[nodiscard]] virtual Graphics::I2DGraphics* GetDragImage() = 0;
    // Where the picture's top-left corner lies in the widget.
    virtual void GetDragImagePosition(Core::C2DPoint& position) = 0;
    [[nodiscard]] virtual bool HasType(const char* typeName) = 0;
    // The drag starts: the operations it allows, 0 for no drag.
    virtual std::int32_t BeginDrag(const Core::C2DPoint& pressPoint, const IMouseEvent& event) = 0;
    // The operation a drop would now perform; true when the source has set the cursor itself.
    virtual bool SetDragOperation(DragDropOperation operation) = 0;
    // The drag ended with that operation performed (none when cancelled).
    virtual void EndDrag(DragDropOperation operation) = 0;
};

// Something that accepts drops on a widget. Every call gets the dragged data, the event of the
// pointer (logical client coordinates and key state) and the operations the drag allows.
class IDragDropTarget
{
public:
    // The target covers this point.
    [[nodiscard]] virtual bool AcceptsPoint(const Core::C2DPoint& point) = 0;
    // A new iterator over the type names it can read; the caller deletes it.
    [[nodiscard]] virtual Containers::IConstValueIterator<const char*>* GetSupportedTypes() = 0;
    virtual DragDropOperation DragEnter(System::IClipboard& data, const IMouseEvent& event,
                                        std::int32_t allowed) = 0;
    virtual DragDropOperation DragOver(System::IClipboard& data, const IMouseEvent& event,
                                       std::int32_t allowed) = 0;
    virtual void DragLeave() = 0;
    // The operation a drop here would perform.
    virtual DragDropOperation QueryDrop(System::IClipboard& data, const IMouseEvent& event,
                                        std::int32_t allowed) = 0;
    // The operation performed.
    virtual DragDropOperation Drop(System::IClipboard& data, const IMouseEvent& event,
                                   std::int32_t allowed) = 0;
    virtual ~IDragDropTarget() {}
};

} // namespace Mirren::GUI
