// Data providers, receivers and targets for the drag-and-drop tests: each records what it was
// asked, so a test sees which calls reached it and with what.
#pragma once

#include "Mirren/Core/ConstBuffer.h"
#include "Mirren/GUI/DragDrop.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/TypeNamesIterator.h"
#include "Mirren/Serialization/ClipboardInterface.h"

#include <memory>
#include <string>
#include <vector>

namespace Mirren::GUI::Testing
{

// Writes its bytes under each of its types.
class CTestProvider final : public IClipboardDataProvider
{
public:
    CTestProvider(std::vector<std::string> types, std::string bytes)
        : types(std::move(types)), bytes(std::move(bytes))
    {
    }

    Containers::IConstValueIterator<const char*>* GetSupportedTypes() override
    {
        // The iterator is allocated here and not kept, so deleting it falls to the caller.
        return new CTypeNamesIterator(types);
    }
    // typeName must not be null, because it is turned into a std::string before anything else
    // happens.
    bool WriteData(System::IClipboard& data, const char* typeName) override
    {
        // Logged before the lookup, so a request for a type the provider lacks shows up in written
        // as well.
        written.push_back(typeName);
        for (const std::string& type : types)
        {
            // The comparison is by content, not by pointer. Passing the length along with the
            // pointer keeps embedded zeros: the eight bytes of "pay\0load" go out whole instead of
            // stopping after "pay".
            if (type == typeName)
                return data.SetData(bytes.data(), static_cast<int>(bytes.size()), typeName);
        }
        return false;
    }

    std::vector<std::string> types;
    std::string bytes;
    std::vector<std::string> written;
};

// Reads one type; canRead decides what CanReceive answers when the data has no such type.
class CTestReceiver final : public IClipboardDataReceiver
{
public:
    explicit CTestReceiver(std::string type, bool canRead = false)
        : type(std::move(type)), canRead(canRead)
    {
    }

    Containers::IConstValueIterator<const char*>* GetSupportedTypes() override
    {
        return new CTypeNamesIterator({type});
    }
    bool CanReceive(System::IClipboard& data) override
    {
        // With canRead set, the data is not asked at all and the answer is yes even for data
        // without the type.
        return canRead || data.HasFormat(type.c_str());
    }
    bool Receive(System::IClipboard& data) override
    {
        // Counted before the data is fetched, so a count of 0 means Receive was never called, not
        // that it found nothing.
        ++receiveCount;
        // The buffer returned by GetData belongs to this call and is freed when it returns.
        std::unique_ptr<Core::IConstBuffer> buffer(data.GetData(type.c_str()));
        // Without a buffer, received keeps its earlier content. With one, the content is replaced
        // using the explicit size, so zero bytes inside survive.
        if (buffer != nullptr)
            received.assign(static_cast<const char*>(buffer->GetData()), buffer->GetSize());
        // A receiver with canRead set reports success even when there was no buffer to read.
        return canRead || buffer != nullptr;
    }

    std::string type;
    bool canRead;
    int receiveCount = 0;
    std::string received;
};

// A mouse event of a given position, buttons and modifiers.
class CTestMouseEvent final : public IMouseEvent
{
public:
    // The left button is down unless a test says otherwise, so a plain position is enough to
    // describe a press or a drag move.
    explicit CTestMouseEvent(Core::C2DPoint position, bool isLeftDown = true, bool isCtrl = false,
                             bool isAlt = false)
        : position(position), isLeftDown(isLeftDown), isCtrl(isCtrl), isAlt(isAlt)
    {
    }

    // There is no native message behind this event, so code driven by it must not rely on getting
    // one.
    INativeEvent* GetNativeEvent() const override { return nullptr; }
    Core::C2DPoint GetPosition() const override { return position; }
    bool IsModifierDown(ModifierKey key) const override
    {
        // Control and Alt are the only modifiers modelled; a query for another one, such as Shift,
        // answers false.
        return (key == ModifierKey::kCtrl && isCtrl) || (key == ModifierKey::kAlt && isAlt);
    }
    bool IsButtonDown(MouseButton button) const override
    {
        return button == MouseButton::kLeftButton && isLeftDown;
    }
    // The left button is the only one modelled, so this matches IsButtonDown for the left button.
    bool IsAnyButtonDown() const override { return isLeftDown; }

    Core::C2DPoint position;
    bool isLeftDown;
    bool isCtrl;
    bool isAlt;
};

// Records every call as "name Call allowed" (and the point for AcceptsPoint answers) and answers
// operation to enter, over and the drop query, drop to Drop.
class CLoggingTarget final : public IDragDropTarget
{
public:
    // The log is held by reference and has to outlive the target. Several targets can share one
    // log, which then shows the order of calls across them.
    CLoggingTarget(std::string name, std::vector<std::string>& log)
        : name(std::move(name)), log(log)
    {
    }

    // The point is ignored and the question leaves no entry in the log.
    bool AcceptsPoint(const Core::C2DPoint&) override { return isAccepting; }
    Containers::IConstValueIterator<const char*>* GetSupportedTypes() override
    {
        return new CTypeNamesIterator({});
    }
    DragDropOperation DragEnter(System::IClipboard&, const IMouseEvent&,
                                std::int32_t allowed) override
    {
        return Record("DragEnter", allowed, operation);
    }
    DragDropOperation DragOver(System::IClipboard&, const IMouseEvent&,
                               std::int32_t allowed) override
    {
        return Record("DragOver", allowed, operation);
    }
    // Leaving has no allowed operations, so this entry ends with the call's name instead of a
    // number.
    void DragLeave() override { log.push_back(name + " DragLeave"); }
    DragDropOperation QueryDrop(System::IClipboard&, const IMouseEvent&,
                                std::int32_t allowed) override
    {
        return Record("QueryDrop", allowed, operation);
    }
    DragDropOperation Drop(System::IClipboard&, const IMouseEvent&, std::int32_t allowed) override
    {
        return Record("Drop", allowed, drop);
    }

    bool isAccepting = true;
    DragDropOperation operation = kDragDropCopy;
    // Kept apart from operation so that the final drop can answer differently from the query
    // before it.
    DragDropOperation drop = kDragDropCopy;

private:
    DragDropOperation Record(const char* call, std::int32_t allowed, DragDropOperation answer)
    {
        // The allowed mask is written in decimal: a target named "later" that is entered with a
        // mask of 3 logs "later DragEnter 3".
        log.push_back(name + " " + call + " " + std::to_string(allowed));
        return answer;
    }

    std::string name;
    std::vector<std::string>& log;
};

} // namespace Mirren::GUI::Testing
