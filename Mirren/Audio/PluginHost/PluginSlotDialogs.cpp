// The process-wide hook through which the GUI asks the slot's questions.
#include "Mirren/Audio/PluginHost/PluginSlotDialogs.h"

#include <atomic>

namespace Mirren::Audio::PluginHost
{

namespace
{

std::atomic<IPluginSlotDialogs*>& InstalledSlotDialogs() noexcept
{
    static std::atomic<IPluginSlotDialogs*> installed{nullptr};
    return installed;
}

} // namespace

IPluginSlotDialogs* SetPluginSlotDialogs(IPluginSlotDialogs* dialogs) noexcept
{
    return InstalledSlotDialogs().exchange(dialogs);
}

IPluginSlotDialogs* GetPluginSlotDialogs() noexcept
{
    return InstalledSlotDialogs().load();
}

} // namespace Mirren::Audio::PluginHost
