// The form in which a hosted plug-in reference stores its module's path: without the module's
// extension, relative to a plug-in folder where it lies inside one.
#pragma once

#include "Mirren/Core/CharString.h"

namespace Mirren::Audio::PluginHost
{

// path, already made relative to a folder (or left absolute), as stored: its folder part
// followed by the file name without extension, with '/' separators. "Vendor/Delay.so" gives
// "Vendor/Delay".
[[nodiscard]] Core::CCharString FormatStoredPluginPath(const Core::CCharString& path);

// The last component of path without its extension: the name shown for a module.
[[nodiscard]] Core::CCharString GetPluginFileTitle(const char* path);

} // namespace Mirren::Audio::PluginHost
