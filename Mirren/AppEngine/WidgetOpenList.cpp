// The open lists of a skin and of its windows.
#include "Mirren/AppEngine/WidgetOpenList.h"

#include <iterator>

namespace Mirren::AppEngine
{

// Destroying the entries deletes the commands they own. Child lists and open commands added as not
// owned are plain pointers and are left to their holders.
CWidgetOpenList::~CWidgetOpenList() = default;

void CWidgetOpenList::AddCommand(Core::TIReturnCommand<bool>* command)
{
    if (command == nullptr)
        return;
    CEntry entry;
    entry.command.reset(command);
    entries.push_back(std::move(entry));
}

void CWidgetOpenList::AddChildList(ISkinWidgetOpenList* list)
{
    if (list == nullptr)
        return;
    CEntry entry;
    entry.childList = list;
    entries.push_back(std::move(entry));
    if (isOpen)
    {
        // The entry runs in its place in the list; the reference stays valid if running it appends
        // more entries.
        CEntry& added = entries.back();
        added.isDone = RunEntry(added);
    }
}

void CWidgetOpenList::RemoveChildList(ISkinWidgetOpenList* list)
{
    for (auto at = entries.begin(); at != entries.end(); ++at)
    {
        if (at->childList == list)
        {
            // The erase invalidates the iterator, so the walk ends here. A list added twice keeps
            // its second entry.
            entries.erase(at);
            return;
        }
    }
}

void CWidgetOpenList::Reset()
{
    for (CEntry& entry : entries)
    {
        entry.isDone = false;
        if (entry.childList != nullptr)
            entry.childList->Reset();
    }
}

void CWidgetOpenList::SetOpen(bool open)
{
    isOpen = open;
    for (CEntry& entry : entries)
    {
        if (entry.childList != nullptr)
            entry.childList->SetOpen(open);
        else if (entry.openCommand != nullptr)
            entry.openCommand->Enable(open);
    }
}

// Each adding method fills one kind of target. ISkinWidgetOpenList has no Execute, hence the cast;
// a child that is no command counts as failed and is tried again by each run.
bool CWidgetOpenList::RunEntry(CEntry& entry)
{
    if (entry.command != nullptr)
        return entry.command->Execute();
    if (entry.openCommand != nullptr)
        return entry.openCommand->Open();
    if (entry.childList != nullptr)
    {
        auto* childCommand = dynamic_cast<Core::TIReturnCommand<bool>*>(entry.childList);
        return childCommand != nullptr && childCommand->Execute();
    }
    return false;
}

bool CWidgetOpenList::Execute()
{
    if (!isOpen)
        return false;
    bool result = true;
    // Entries added while one runs are appended and reached by the same walk.
    for (CEntry& entry : entries)
    {
        if (entry.isDone)
            continue;
        // A failure does not stop the walk: with results true, false, true the call answers false,
        // and the next call runs only the second entry.
        entry.isDone = RunEntry(entry);
        result = entry.isDone && result;
    }
    return result;
}

bool CWidgetOpenList::RunNext()
{
    if (!isOpen)
        return false;
    for (CEntry& entry : entries)
    {
        if (entry.isDone)
            continue;
        // A failed entry stays first in line, so later entries are not reached this way until it
        // succeeds.
        entry.isDone = RunEntry(entry);
        return entry.isDone;
    }
    return true;
}

void CWidgetOpenList::Add(IWidgetOpenCommand* command, bool owned)
{
    if (command == nullptr)
        return;
    CEntry entry;
    entry.openCommand = command;
    if (owned)
        entry.ownedOpenCommand.reset(command);
    entries.push_back(std::move(entry));
}

// Close is also called on entries that were never opened. The open flag stays as it is, so an open
// list would run everything again at its next execution.
void CWidgetOpenList::CloseAll()
{
    for (CEntry& entry : entries)
    {
        entry.isDone = false;
        if (entry.openCommand != nullptr)
            entry.openCommand->Close();
        else if (entry.childList != nullptr)
            entry.childList->Reset();
    }
}

void CWidgetOpenList::Clear()
{
    entries.clear();
}

// index must be below GetCount(); the list is walked from its start.
bool CWidgetOpenList::IsOpen(size_t index) const
{
    return std::next(entries.begin(), static_cast<std::ptrdiff_t>(index))->isDone;
}

} // namespace Mirren::AppEngine
