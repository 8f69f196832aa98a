// The product's registration in the runtime object factory, run once while the module loads;
// the exit step removes it while the module unloads.
#pragma once

namespace PluginsFilters
{

// Builds the product's factory with its package information and settings and registers it under
// (kProductClassId, the audio plug-in interface id). True when it was registered; false when the
// pair was registered already, the earlier factory staying and the new one deleted at once.
// Unguarded: the load-time step calls it once; tests call it to see a refusal.
[[nodiscard]] bool RegisterSelfBuiltinFactory();

} // namespace PluginsFilters
