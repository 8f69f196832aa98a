// The elements of the product's own that its skins may use, registered on every editor the
// product creates.
#pragma once

namespace Mirren::Audio::Plugin
{
class ICustomPluginGUI;
class IPluginGUI;
} // namespace Mirren::Audio::Plugin

namespace PluginsFilters
{

// Registers the factory of each element on gui, not owned: "PLUGIN_EDITOR_WIDGET" shows the
// editor of a slot's plug-in in place. The factories live as long as the process.
void RegisterProductCustomWidgets(Mirren::Audio::Plugin::ICustomPluginGUI& gui);

// The product's editor: a new skin editor (owned by the caller) with the product's elements
// registered on it; null when no skin editor can be made.
[[nodiscard]] Mirren::Audio::Plugin::IPluginGUI* CreateEditorGUI();

} // namespace PluginsFilters
