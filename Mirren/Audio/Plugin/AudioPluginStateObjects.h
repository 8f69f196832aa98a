// What the plug-in state reaches beyond the internals: the plug-in model and the GUI object each
// keep an entry of their own, and both are told when a whole state is being restored.
#pragma once

#include "Mirren/Core/Enable.h"
#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Audio::Plugin
{

// The plug-in model as the state sees it: its own entry "model", and disabled while a state is
// read so that it refreshes once, at the end.
class IAudioPluginStateModel : public virtual Serialization::ISerializable,
                               public virtual Core::IEnable
{
public:
    virtual ~IAudioPluginStateModel() {}
};

// The GUI object attached to the internals: its own entry "GUI", and the two calls that bracket
// a state load, in this order.
class IAudioPluginStateGUI : public virtual Serialization::ISerializable
{
public:
    virtual void DeactivateModel() = 0;
    virtual void ReactivateModel() = 0;
    virtual ~IAudioPluginStateGUI() {}
};

} // namespace Mirren::Audio::Plugin
