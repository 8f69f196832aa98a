// The host name a network bus sends to, set as a user's saved settings carry it: the mixer's
// strings reach the plug-in only through its state, so the host takes the plug-in's own state,
// puts the name into the bus's "Hostname" string and gives the state back.
#pragma once

#include "tools/vst3-host/PluginInstance.h"

#include <ostream>
#include <string>

namespace Corvex::VST3Host
{

// Not RT: sets the "Hostname" string of network bus bus (counted from 1) to host through
// getState and setState of the instance's component, before processing starts. The strings of
// the mixer's state are, in order, the eight strips' and the Self recorder's "File", the
// "Nickname", then for each bus its "Hostname" and its recorder's "File" (the bus's prefix by
// default); the name is set only when the string after it holds the bus's prefix, so that a
// state of another layout is refused rather than changed in the wrong place. False with a
// message when the plug-in gives or takes no state or its layout differs.
[[nodiscard]] bool SetBusHostName(CPluginInstance& plugin, int bus, const std::string& host,
                                  std::ostream& errors);

} // namespace Corvex::VST3Host
