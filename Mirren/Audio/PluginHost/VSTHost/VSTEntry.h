// The entry of a VST2 module, called under the one process-wide lock, with the shell id that a
// shell module asks for during the call.
#pragma once

#include "Mirren/Audio/PluginHost/PluginModule.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTInterface.h"

#include <cstdint>

namespace Mirren::Audio::VSTHost
{

// The module's "VSTPluginMain", else its "main"; null when it exports neither.
[[nodiscard]] void* FindVSTEntry(PluginHost::PluginModule module);

// Not RT: calls the entry with the host callback under the entry lock, the current shell id
// being shellID during the call and 0 before and after. The effect the entry returns, or null.
[[nodiscard]] AEffect* CallVSTEntry(void* entry, int32_t shellID);

// The shell id of the entry call in progress, 0 at any other time. Any thread.
[[nodiscard]] int32_t GetCurrentShellPluginID() noexcept;

} // namespace Mirren::Audio::VSTHost
