// The hooks by which the audio plug-in factories are registered while the module loads and removed
// while it unloads. The registration steps belong to the product and to its package of built-in
// effects; they are declared here, below both, so that the declarations and their definitions
// are checked against each other and the registration flag is the one the module exports.
#pragma once

#include "Mirren/Runtime/Export.h"

#include <cstdint>

namespace Mirren::Runtime
{

// The interface id under which every audio plug-in factory is registered and hands out its
// plug-ins; part of the stored formats.
inline constexpr char kAudioPluginFactoryInterfaceId[] = "{E900AD5C-B0A3-480f-A963-328411029EE6}";

// Defined by the product and run by one of its initialisers while the module loads: registers the
// built-in package's factories, then the product's own plug-in factory, each under (its class id,
// kAudioPluginFactoryInterfaceId). A factory whose registration is refused is deleted at once; each
// one that was registered gets an exit step that calls UnregisterPluginFactory(its class id, true).
// Returns the package's result, which the initialiser stores in pluginStaticTypesRegistered.
[[nodiscard]] bool RegisterProductFactory();

// Defined by the package of built-in effects: registers one heap-allocated audio plug-in factory
// per effect, with the same rules as above, and returns true only when every one was registered.
// channelLimit is the most channels an effect of the package is built for.
[[nodiscard]] bool RegisterBuiltInPackage(const char* productName, int32_t channelLimit);

// The exit step of one plug-in factory registration: removes the factory registered under
// (classId, kAudioPluginFactoryInterfaceId) and, when destroy is set, deletes it through its
// virtual destructor. Nothing happens when the pair is not registered.
void UnregisterPluginFactory(const char* classId, bool destroy);

// Defined by the product: RegisterProductFactory's result, true in a normal load.
MIRREN_EXPORT extern const bool pluginStaticTypesRegistered;

} // namespace Mirren::Runtime
