// How a hosted VST3 module is started and ended: loaded, entered with ModuleEntry, asked for its
// factory; left with ModuleExit and released. The loader, the class check and the shell iterator
// all go through here.
#pragma once

#include "Mirren/Audio/PluginHost/PluginModule.h"

#include <cstdint>

namespace Steinberg
{
class IPluginFactory;
} // namespace Steinberg

namespace Mirren::Core
{
class CCharString;
} // namespace Mirren::Core

namespace Mirren::Audio::VST3Host
{

// Not RT: loads the module at path (a ".vst3" bundle or a library) and, when it exports
// ModuleEntry, calls it with the handle; Linux modules count these calls, so it is made on every
// load, also of a module the process holds already. A false ModuleEntry releases the module at
// once without ModuleExit. Null on failure; reason, when given, then receives one line.
// A started module must be given back with EndVST3Module. One process-wide lock serialises the
// start and end of every module.
[[nodiscard]] PluginHost::PluginModule StartVST3Module(const char* path,
                                                       Core::CCharString* reason = nullptr);

// Not RT: the module's factory (one reference for the caller), or null when the module lacks
// GetPluginFactory or it gives none; reason, when given, then receives one line.
[[nodiscard]] Steinberg::IPluginFactory* GetVST3ModuleFactory(PluginHost::PluginModule module,
                                                              Core::CCharString* reason = nullptr);

// The factory's class count as far as the walks over it go: 0 for a negative count, and no more
// classes than any module offers.
[[nodiscard]] int32_t CountVST3Classes(Steinberg::IPluginFactory& factory);

// Not RT: calls the module's ModuleExit when it exports one, then releases the module. Null does
// nothing. The caller has released every object of the module before.
void EndVST3Module(PluginHost::PluginModule module);

} // namespace Mirren::Audio::VST3Host
