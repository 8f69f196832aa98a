// The open list of a window's content.
#include "Mirren/AppEngine/WidgetOpenList.h"

namespace Mirren::AppEngine
{

void CWidgetOpenList::Add(IWidgetOpenCommand* command, bool owned)
{
    if (command == nullptr)
        return;
    entries.push_back(
        CEntry{command, std::unique_ptr<IWidgetOpenCommand>(owned ? command : nullptr), false});
}

void CWidgetOpenList::SetEnabled(bool enabled)
{
    isEnabled = enabled;
    for (CEntry& entry : entries)
        entry.command->Enable(enabled);
}

bool CWidgetOpenList::OpenFirst()
{
    for (CEntry& entry : entries)
    {
        if (entry.isOpen)
            continue;
        entry.isOpen = entry.command->Open();
        return entry.isOpen;
    }
    return true;
}

bool CWidgetOpenList::OpenAll()
{
    if (!isEnabled)
        return false;
    bool result = true;
    // An entry may add entries while it opens (a window built inside another): index, not
    // iterators.
    for (size_t index = 0; index < entries.size(); ++index)
    {
        if (entries[index].isOpen)
            continue;
        const bool isOpened = entries[index].command->Open();
        entries[index].isOpen = isOpened;
        result = isOpened && result;
    }
    return result;
}

void CWidgetOpenList::CloseAll()
{
    for (size_t index = 0; index < entries.size(); ++index)
    {
        entries[index].isOpen = false;
        entries[index].command->Close();
    }
}

} // namespace Mirren::AppEngine
