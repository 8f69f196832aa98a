// The plug-in's undo history: steps that hold what the musician changed, and no value that the
// host or a learned MIDI controller set meanwhile.
#pragma once

#include "Mirren/Audio/Plugin/InputValuesSerializers.h"
#include "Mirren/Serialization/IncrementalHistoryManager.h"

#include <atomic>

namespace Mirren::Audio::Plugin
{

class COutsideChanges;

// The history over the plug-in state. A value the host or MIDI set since the state was last
// taken (a step recorded, or the current step brought up to date, as a gesture's begin does) and
// that nothing changed since is part of the current step before a new one is recorded: the new
// step holds only the musician's own changes, and its Undo takes back only those, the host's
// and the controller's values staying where they were put. Everything borrowed must outlive the
// history. Not locked: the editor's thread.
class CPluginUndoHistory final : public Serialization::CIncrementalHistoryManager
{
public:
    CPluginUndoHistory(Serialization::ISerializable& state, COutsideChanges& outsideChanges,
                       const std::atomic<InputParamValues*>& inputs);

    bool SaveState() override;
    // Takes every change since the current step; the notes of the outside's are forgotten.
    bool UpdateState() override;
    void Clear() override;

private:
    COutsideChanges& outsideChanges;
    const std::atomic<InputParamValues*>& inputs;
};

} // namespace Mirren::Audio::Plugin
