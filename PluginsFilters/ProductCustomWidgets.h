// The elements of the product's own that its skins may use, registered on every editor the
// product creates.
#pragma once

namespace Mirren::Audio::Plugin
{
class ICustomPluginGUI;
}

namespace PluginsFilters
{

// Registers the factory of each element on gui, not owned: "PLUGIN_EDITOR_WIDGET" shows the
// editor of a slot's plug-in in place. The factories live as long as the process.
void RegisterProductCustomWidgets(Mirren::Audio::Plugin::ICustomPluginGUI& gui);

} // namespace PluginsFilters
