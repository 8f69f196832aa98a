// The operating system's module loader as the hosting adapters need it: the shared libraries of
// hosted plug-ins are loaded or found by path, searched for their entry points and released.
#pragma once

#include <cstdint>

namespace Mirren::Core
{
class CCharString;
}

namespace Mirren::Audio::PluginHost
{

// A loaded module; null stands for none.
using PluginModule = void*;

// Loads the module at path (UTF-8). A path ending in ".vst3" names a bundle, and the library
// inside it, X.vst3/Contents/x86_64-linux/X.so, is loaded. Null on failure; loadError, when
// given, then receives the loader's reason (and is left alone on success).
//
// With newlyLoaded given, a module that the process has mapped already is found instead of
// loaded: it gains one more reference and *newlyLoaded is false. Otherwise *newlyLoaded is true,
// also when the load then fails. Every successful load or find must be matched by one
// FreePluginModule. Any thread may call.
[[nodiscard]] PluginModule LoadPluginModule(const char* path, bool* newlyLoaded = nullptr,
                                            Core::CCharString* loadError = nullptr);

// The address of the module's exported symbol, or null. A symbol that the loader finds only in
// one of the module's dependencies counts as missing: a plug-in's entry point must be its own.
[[nodiscard]] void* GetPluginModuleEntry(PluginModule module, const char* name);

// Drops one reference to the module; true when the loader accepted it. False for null.
bool FreePluginModule(PluginModule module);

// The references that the functions above hold on the module: one per successful load or find
// not yet freed. 0 for null and for a module they never loaded (the count is then unknown, as
// the loader publishes none). The module is on its last reference when this returns 1.
[[nodiscard]] uint32_t GetPluginModuleLoadCount(PluginModule module);

} // namespace Mirren::Audio::PluginHost
