// The plug-in slot chain of one mixer strip, with the audio-file loaders of its slots and the
// stereo channel policy of its hosted plug-ins.
#pragma once

#include <cstdint>

namespace Mirren::Audio::DSP
{
class IFilter;
class IProcessInfo;
} // namespace Mirren::Audio::DSP

namespace Mirren::Audio::MIDI
{
class CMIDIRouter;
}

namespace PluginsFilters
{

class IPluginSlotList;

// Not RT: a new chain (owned by the caller) of slotsCount slots for the channel layouts of
// hostInfo, with bypass parameters, the "is_reference" entry, a "locked" entry (default off)
// when lockedDefault is set, mp3, wav and flac files loading as the audio player, and hosted
// plug-ins mapped to at most a stereo pair. Its slots take the next numbers of slotList, in
// order, and it reaches midiRouter (borrowed, may be null) under those numbers.
[[nodiscard]] Mirren::Audio::DSP::IFilter*
CreatePluginsChain(IPluginSlotList& slotList, const Mirren::Audio::DSP::IProcessInfo& hostInfo,
                   Mirren::Audio::MIDI::CMIDIRouter* midiRouter, int32_t slotsCount,
                   bool lockedDefault);

} // namespace PluginsFilters
