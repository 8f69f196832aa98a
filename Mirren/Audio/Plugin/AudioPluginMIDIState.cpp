// The members are built by the internals' constructor; here they are only reached and freed.
#include "Mirren/Audio/Plugin/AudioPluginMIDIState.h"

#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/Plugin/MIDIControlTables.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/DataModel/ObjectInfo.h"

namespace Mirren::Audio::Plugin
{

CAudioPluginMIDIState::CAudioPluginMIDIState() = default;

CAudioPluginMIDIState::~CAudioPluginMIDIState() = default;

const DataModel::IConstObjectInfo& CAudioPluginMIDIState::GetMIDIControllerInfo() const noexcept
{
    return *midiControllerInfo;
}

MIDI::IMIDITarget& CAudioPluginMIDIState::GetMIDILoopBack() noexcept
{
    return *midiLoopBack;
}

} // namespace Mirren::Audio::Plugin
