// The host name a network bus sends to, and the mixer's nickname, set as a user's saved settings
// carry them: the mixer's strings reach the plug-in only through its state, so the host takes the
// plug-in's own state, puts the strings into it and gives the state back.
#pragma once

#include "tools/vst3-host/MixerStateStrings.h"
#include "tools/vst3-host/PluginInstance.h"

#include <ostream>

namespace Corvex::VST3Host
{

// Not RT: sets the strings (see SetMixerStrings) through getState and setState of the instance's
// component, before processing starts. False with a message when the plug-in gives or takes no
// state or its layout differs.
[[nodiscard]] bool SetBusStrings(CPluginInstance& plugin, const CMixerStrings& strings,
                                 std::ostream& errors);

} // namespace Corvex::VST3Host
