// The window class of the windows that stand between a skin and a plug-in's editor: keys sent to
// such a window (those an editor leaves to its parent) go on to the window it stands in.
#pragma once

namespace Mirren::Audio::PluginHost
{

// Registers, once for this module, a window class named className whose windows pass the key
// messages they get (down, up, characters and their system forms) to their parent and leave the
// rest to the default procedure. True when the class exists.
[[nodiscard]] bool EnsureKeyForwardingWindowClass(const char* className);

} // namespace Mirren::Audio::PluginHost
