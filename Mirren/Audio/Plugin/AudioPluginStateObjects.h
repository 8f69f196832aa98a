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
// a state read, in this order. A load of the user's (a preset by any road, a host's state, a
// pasted preset) is bracketed once more, outside those two, by BeginStateLoad and EndStateLoad
// on the reading thread: the GUI keeps its undo history and the preset's changed mark with it.
// Undo and redo steps, the initial state and a state the host hands before the first set-up
// (a session being restored) are no such load. EndStateLoad is told whether the state was the
// host's own (CHostStateRead).
class IAudioPluginStateGUI : public virtual Serialization::ISerializable
{
public:
    virtual void DeactivateModel() = 0;
    virtual void ReactivateModel() = 0;
    virtual void BeginStateLoad() {}
    virtual void EndStateLoad(bool isHostsState) { static_cast<void>(isHostsState); }
    virtual ~IAudioPluginStateGUI() {}
};

} // namespace Mirren::Audio::Plugin
