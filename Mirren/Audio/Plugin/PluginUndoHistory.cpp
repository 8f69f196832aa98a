// The plug-in's undo steps without the host's and MIDI's values.
#include "Mirren/Audio/Plugin/PluginUndoHistory.h"

#include "Mirren/Audio/Plugin/OutsideChanges.h"

#include <string>
#include <vector>

namespace Mirren::Audio::Plugin
{

CPluginUndoHistory::CPluginUndoHistory(Serialization::ISerializable& state,
                                       COutsideChanges& outsideChanges,
                                       const std::atomic<InputParamValues*>& inputs)
    : CIncrementalHistoryManager(&state), outsideChanges(outsideChanges), inputs(inputs)
{
}

bool CPluginUndoHistory::SaveState()
{
    if (IsRestoring())
        return CIncrementalHistoryManager::SaveState();
    // With no input values published, the notes stay untaken for a later save.
    if (InputParamValues* const values = inputs.load())
    {
        std::vector<std::vector<std::string>> paths;
        for (const int index : outsideChanges.Take(*values))
            paths.push_back(GetInputParamEntryPath(index));
        // Must come before the base call: if the host moved input 3 and the musician input 5,
        // input 3 is written into the current step here, so the new step differs from it only in
        // input 5.
        if (!paths.empty())
            static_cast<void>(UpdateValues(paths));
    }
    return CIncrementalHistoryManager::SaveState();
}

bool CPluginUndoHistory::UpdateState()
{
    // The update below takes in the outside values too, so their notes are spent; a restore keeps
    // them.
    if (!IsRestoring())
        outsideChanges.Forget();
    return CIncrementalHistoryManager::UpdateState();
}

void CPluginUndoHistory::Clear()
{
    // Notes left here would reach the next SaveState, after their steps are gone.
    if (!IsRestoring())
        outsideChanges.Forget();
    CIncrementalHistoryManager::Clear();
}

} // namespace Mirren::Audio::Plugin
