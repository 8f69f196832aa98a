// A drag source made of data providers, with observable drag state.
#include "Mirren/GUI/DragDropSourceBase.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/TypeNamesIterator.h"

namespace Mirren::GUI
{

void CDragDropSourceBase::SetEnabled(bool enabled)
{
    // Setting the same value again notifies nobody. On a change the new state is stored before the
    // observers are told, so they already find it in place.
    if (enabled == isEnabled)
        return;
    isEnabled = enabled;
    enabledEvents.Notify();
}

bool CDragDropSourceBase::AddDataProvider(IClipboardDataProvider* provider)
{
    if (provider == nullptr)
        return false;
    bool isAdded = false;
    ForEachTypeName(provider->GetSupportedTypes(),
                    [&](const char* name)
                    {
                        // emplace keeps an existing entry, so the first provider of a name stays.
                        // If P holds "a" and Q offers "a" and "b", Q gets only "b" and the call
                        // returns true; had Q offered "a" alone, it would return false.
                        if (name != nullptr && providers.emplace(name, provider).second)
                            isAdded = true;
                    });
    return isAdded;
}

void CDragDropSourceBase::AddMoveCommand(Core::ICommand* command)
{
    moveCommands.push_back(command);
}

Containers::IConstValueIterator<const char*>* CDragDropSourceBase::GetSupportedTypes()
{
    std::vector<std::string> names;
    names.reserve(providers.size());
    for (const auto& entry : providers)
        names.push_back(entry.first);
    // The iterator receives its own copies of the names, so providers added later do not disturb
    // it.
    return new CTypeNamesIterator(std::move(names));
}

IClipboardDataProvider* CDragDropSourceBase::FindProvider(const char* typeName) const
{
    if (typeName == nullptr)
        return nullptr;
    const auto found = providers.find(typeName);
    return found == providers.end() ? nullptr : found->second;
}

bool CDragDropSourceBase::WriteData(System::IClipboard& data, const char* typeName)
{
    IClipboardDataProvider* provider = FindProvider(typeName);
    return provider != nullptr && provider->WriteData(data, typeName);
}

bool CDragDropSourceBase::AcceptsPoint(const Core::C2DPoint&)
{
    return IsEnabled();
}

void CDragDropSourceBase::GetDragImagePosition(Core::C2DPoint& position)
{
    position = Core::C2DPoint(0, 0);
}

bool CDragDropSourceBase::HasType(const char* typeName)
{
    return FindProvider(typeName) != nullptr;
}

std::int32_t CDragDropSourceBase::BeginDrag(const Core::C2DPoint&, const IMouseEvent&)
{
    // The operation is reset first, so an observer told that dragging began finds none and not the
    // result of an earlier drag.
    ChangeOperation(kDragDropNone);
    ChangeDragging(true);
    return allowedOperations;
}

bool CDragDropSourceBase::SetDragOperation(DragDropOperation newOperation)
{
    ChangeOperation(newOperation);
    return false;
}

void CDragDropSourceBase::EndDrag(DragDropOperation finalOperation)
{
    // Observers see the final operation while dragging is still true; then any move commands run,
    // dragging ends, and the operation goes back to none last. A cancelled drag passes none and
    // runs no command.
    ChangeOperation(finalOperation);
    // The move must also have been allowed: with copy and move allowed, 3 & 2 is 2 and the
    // commands run; with copy alone, 1 & 2 is 0 and they do not.
    if (finalOperation == kDragDropMove && (allowedOperations & kDragDropMove) != 0)
    {
        // A command may add another; walk a copy so the walk stays valid.
        const std::vector<Core::ICommand*> commands = moveCommands;
        // The copy holds plain pointers, so a command must not destroy one that comes after it.
        for (Core::ICommand* command : commands)
        {
            if (command != nullptr)
                command->Execute();
        }
    }
    ChangeDragging(false);
    ChangeOperation(kDragDropNone);
}

void CDragDropSourceBase::ChangeOperation(std::int32_t newOperation)
{
    // SetDragOperation may repeat a value during a drag; only a change reaches the observers.
    if (newOperation == operation)
        return;
    operation = newOperation;
    operationEvents.Notify();
}

void CDragDropSourceBase::ChangeDragging(bool dragging)
{
    if (dragging == isDragging)
        return;
    isDragging = dragging;
    draggingEvents.Notify();
}

} // namespace Mirren::GUI
