// The snapshot of a list of MIDI controller settings that a settings dialog takes when it opens
// and puts back (with CopyMIDICCSettings) when it is cancelled.
#pragma once

#include "Mirren/Audio/Plugin/MIDICCSettingRecord.h"
#include "Mirren/Containers/Vector.h"

#include <vector>

namespace Mirren::Audio::Plugin
{

// snapshot becomes a copy of every setting of the list, in order.
void SnapshotMIDICCSettings(const Containers::IConstVector<IMIDICCSetting>& settings,
                            std::vector<CMIDICCSetting>& snapshot);

} // namespace Mirren::Audio::Plugin
