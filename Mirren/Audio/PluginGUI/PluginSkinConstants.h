// The "PLUGIN_" skin constants: what a skin or a model file may know of the plug-in it runs in
// (its name, folders, object counts and features), for the skin language's conditions and
// substitutions.
#pragma once

namespace Mirren::Containers
{
class INamedAttributes;
}

namespace Mirren::Audio::Plugin
{

class IPluginGUIConnections;

// Defines the constants through sink, in this order: the two audio channel counts of the I/O
// configurations' main set (only with I/O configurations), the product's name, version,
// copyright and manufacturer (only with a product description), the user documents, user data
// and data folders (only with data paths), the eleven object counts ("0" for a collection the
// connections do not give), "PLUGIN_FORMAT", and the flags "PLUGIN_HAS_CPU_METER",
// "PLUGIN_HAS_TRANSPORT_CONTROL" and "PLUGIN_HAS_AUDIO_IO_CONFIG" ("1" or "0"). Keeps nothing.
void DefinePluginSkinConstants(const IPluginGUIConnections& connections,
                               Containers::INamedAttributes& sink);

} // namespace Mirren::Audio::Plugin
