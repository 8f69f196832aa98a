// Where plug-in modules are installed by default, and the file extensions of the two formats.
#pragma once

#include "Mirren/Core/CharString.h"

namespace Mirren::Audio::PluginHost
{

// The VST2 folders as one text with ';' between them: $VST_PATH (':' between its folders) when
// set and not empty; otherwise those of ~/.vst, ~/.lxvst, /usr/local/lib/vst,
// /usr/local/lib/lxvst, /usr/lib/vst and /usr/lib/lxvst that exist, in this order; "" when none
// does. Built now from the environment and the file system.
[[nodiscard]] Core::CCharString BuildDefaultVSTFolder();
// ~/.vst3, whether or not it exists; "" without a home folder.
[[nodiscard]] Core::CCharString BuildDefaultVST3Folder();

// The same, built on first use and kept for the process: a folder made later is not seen.
// Any thread may call.
[[nodiscard]] const char* GetDefaultVSTFolder();
[[nodiscard]] const char* GetDefaultVST3Folder();

// Without the dot.
[[nodiscard]] constexpr const char* VSTPluginFileExtension() noexcept { return "so"; }
[[nodiscard]] constexpr const char* VST3PluginFileExtension() noexcept { return "vst3"; }

// The folder list's separator in the default text and in the plug-in folders preference.
inline constexpr char kPluginFoldersSeparator = ';';

} // namespace Mirren::Audio::PluginHost
