// The one host callback that every hosted VST2 effect of the process calls: it finds the plug-in
// adapter that owns the calling effect and answers from it, or with fixed answers when none owns
// the effect (yet).
#pragma once

#include "Mirren/Audio/PluginHost/VSTHost/VSTInterface.h"

namespace Mirren::Audio::VSTHost
{

// Runs on whatever thread the effect calls from and takes no lock of its own; the event output
// takes the processor's MIDI output lock. Unknown opcodes answer 0 and change nothing.
VstIntPtr HostCallback(AEffect* effect, int opcode, int index, VstIntPtr value, void* pointer,
                       float option);

} // namespace Mirren::Audio::VSTHost
