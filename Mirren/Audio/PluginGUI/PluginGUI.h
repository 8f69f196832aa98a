// The editor of a plug-in as the plug-in internals hold it: lower layers own and destroy it
// without knowing its implementation.
#pragma once

namespace Mirren::Audio::Plugin
{

// Owned by the plug-in internals that receive it; created and destroyed on the GUI thread.
class IPluginGUI
{
public:
    virtual ~IPluginGUI() {}
};

} // namespace Mirren::Audio::Plugin
