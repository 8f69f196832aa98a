// The process-wide hook through which the GUI asks the slot's questions.
#include "Mirren/Audio/PluginHost/PluginSlotDialogs.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace Mirren::Audio::PluginHost
{

namespace
{

// The installed dialogs sit in an atomic and need no lock; the lock guards only the editors' list.
struct CSlotDialogsTable
{
    std::atomic<IPluginSlotDialogs*> installed{nullptr};
    std::mutex lock;
    std::vector<IPluginSlotDialogs*> editors;
};

// Built on first use, so it also works when called during another file's static initialisation.
CSlotDialogsTable& GetSlotDialogsTable() noexcept
{
    static CSlotDialogsTable table;
    return table;
}

} // namespace

IPluginSlotDialogs* SetPluginSlotDialogs(IPluginSlotDialogs* dialogs) noexcept
{
    return GetSlotDialogsTable().installed.exchange(dialogs);
}

// The installed dialogs win without taking the lock. Otherwise the back of the list answers, which
// is the latest addition still present.
IPluginSlotDialogs* GetPluginSlotDialogs() noexcept
{
    CSlotDialogsTable& table = GetSlotDialogsTable();
    if (IPluginSlotDialogs* const installed = table.installed.load())
        return installed;
    const std::lock_guard<std::mutex> guard(table.lock);
    return table.editors.empty() ? nullptr : table.editors.back();
}

void AddPluginSlotDialogs(IPluginSlotDialogs& dialogs)
{
    CSlotDialogsTable& table = GetSlotDialogsTable();
    const std::lock_guard<std::mutex> guard(table.lock);
    table.editors.push_back(&dialogs);
}

void RemovePluginSlotDialogs(IPluginSlotDialogs& dialogs) noexcept
{
    CSlotDialogsTable& table = GetSlotDialogsTable();
    const std::lock_guard<std::mutex> guard(table.lock);
    // Searches by address, so editors may leave in any order. Dialogs that were never added are
    // ignored, and one call removes one entry.
    const auto found = std::find(table.editors.begin(), table.editors.end(), &dialogs);
    if (found != table.editors.end())
        table.editors.erase(found);
}

} // namespace Mirren::Audio::PluginHost
