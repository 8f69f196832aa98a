// The undo history: saving snapshots against the current one, the bound on their number, and
// undo and redo steps that restore the whole state or only what differs.
#include "Mirren/Serialization/IncrementalHistoryManager.h"

#include "Mirren/Serialization/IncrementalMemDataObject.h"
#include "Mirren/Serialization/IncrementalRewrite.h"
#include "Mirren/Serialization/Serialize.h"

#include <cstddef>

namespace Mirren::Serialization
{
namespace
{

// The stream attribute that tells objects why they are written or read, and its value for
// undo snapshots: objects leave out what must not be undone.
constexpr const char* kApplicativeContext = "ApplicativeContext";
constexpr const char* kUndoContext = "Undo";

// Holds the restoring flag up while a step is applied, whatever way the step ends.
class CRestoringScope
{
public:
    explicit CRestoringScope(bool& isRestoring) noexcept : isRestoring(isRestoring)
    {
        isRestoring = true;
    }
    CRestoringScope(const CRestoringScope&) = delete;
    CRestoringScope& operator=(const CRestoringScope&) = delete;
    ~CRestoringScope() { isRestoring = false; }

private:
    bool& isRestoring;
};

} // namespace

CIncrementalHistoryManager::CIncrementalHistoryManager(ISerializable* target) : target(target)
{
    attributes.SetValue(kApplicativeContext, kUndoContext);
}

CIncrementalHistoryManager::~CIncrementalHistoryManager()
{
    Clear();
}

const CIncrementalMemDataObject* CIncrementalHistoryManager::GetState(size_t index) const noexcept
{
    return index < states.size() ? states[index].get() : nullptr;
}

bool CIncrementalHistoryManager::CanRedo() const
{
    return position < states.size() && position + 1 < states.size();
}

bool CIncrementalHistoryManager::CanUndo() const
{
    return position < states.size() && position > 0;
}

void CIncrementalHistoryManager::DropOldestBeyondMaximum()
{
    if (HasUnlimitedStates())
        return;
    // The newest snapshot is current after a save and a maximum of 0 records nothing, so the
    // current snapshot is never among those dropped.
    const auto maxCount = static_cast<size_t>(maxStates);
    while (states.size() > maxCount && position > 0)
    {
        states.pop_front();
        --position;
        states.front()->SetReference(nullptr);
    }
}

bool CIncrementalHistoryManager::SaveState()
{
    if (target == nullptr || isRestoring)
        return false;
    if (maxStates == 0)
        return true;
    const bool couldUndo = CanUndo();
    const bool couldRedo = CanRedo();
    CIncrementalMemDataObject* current =
        position < states.size() ? states[position].get() : nullptr;
    auto snapshot = std::make_unique<CIncrementalMemDataObject>(current, false, &attributes);
    // A partial state is no state to go back to.
    if (!target->Serialize(*snapshot))
        return false;
    if (snapshot->IsUnchanged())
        return true;

    if (position < states.size())
        states.erase(states.begin() + static_cast<std::ptrdiff_t>(position) + 1, states.end());
    states.push_back(std::move(snapshot));
    position = states.size() - 1;
    DropOldestBeyondMaximum();

    stateSaved.Notify();
    if (!couldUndo && CanUndo())
        canUndoChanged.Notify();
    if (couldRedo)
        canRedoChanged.Notify();
    return true;
}

bool CIncrementalHistoryManager::UpdateState()
{
    if (target == nullptr || isRestoring)
        return false;
    if (position >= states.size())
        return SaveState();
    // Written aside against the current snapshot itself, so that a failed write leaves it whole
    // and every value that stayed is still the one it shares with its neighbours.
    CIncrementalMemDataObject& current = *states[position];
    CIncrementalMemDataObject rewrite(&current, false, &attributes);
    if (!target->Serialize(rewrite))
        return false;
    if (rewrite.IsUnchanged())
        return true;
    TakeRewrite(rewrite);
    return true;
}

bool CIncrementalHistoryManager::UpdateValues(const std::vector<std::vector<std::string>>& paths)
{
    if (target == nullptr || isRestoring)
        return false;
    if (paths.empty() || position >= states.size())
        return true;
    CIncrementalMemDataObject& current = *states[position];
    CIncrementalMemDataObject rewrite(&current, false, &attributes);
    if (!target->Serialize(rewrite))
        return false;
    CIncrementalMemDataObject taken(&attributes);
    if (taken.TakeValuesAt(current, rewrite, paths))
        TakeRewrite(taken);
    return true;
}

void CIncrementalHistoryManager::TakeRewrite(CIncrementalMemDataObject& rewrite)
{
    // A value changed since the step was recorded (by the host, or while no editor recorded
    // steps) changed in every state that had the old one unchanged up to this step: the steps
    // before and after take it too, so that an undo or redo takes back or gives again only what
    // its own step changed.
    CIncrementalMemDataObject& current = *states[position];
    CIncrementalRewrite carried(current, rewrite);
    current.TakeEntriesFrom(rewrite);
    current.ResetUnchangedFlag();
    size_t index = position;
    while (index > 0 && carried.CarryInto(*states[index - 1]))
        --index;
    index = position + 1;
    while (index < states.size() && carried.CarryInto(*states[index]))
        ++index;
}

bool CIncrementalHistoryManager::Restore(size_t previous)
{
    CIncrementalMemDataObject& next = *states[position];
    if (!isIncrementalRestore)
        return target->DeSerialize(next);
    CIncrementalMemDataObject difference(&attributes);
    // Neighbours in the list are always snapshot and reference; the whole snapshot is the
    // fallback that is right in every case.
    if (!states[previous]->ComputeDifference(next, difference))
        return target->DeSerialize(next);
    return target->DeSerialize(difference);
}

bool CIncrementalHistoryManager::Undo()
{
    if (!CanUndo() || target == nullptr || isRestoring)
        return false;
    const bool couldRedo = CanRedo();
    bool isRead = false;
    {
        const CRestoringScope restoring(isRestoring);
        --position;
        isRead = Restore(position + 1);
    }
    if (!CanUndo())
        canUndoChanged.Notify();
    if (!couldRedo)
        canRedoChanged.Notify();
    return isRead;
}

bool CIncrementalHistoryManager::Redo()
{
    if (!CanRedo() || target == nullptr || isRestoring)
        return false;
    const bool couldUndo = CanUndo();
    bool isRead = false;
    {
        const CRestoringScope restoring(isRestoring);
        ++position;
        isRead = Restore(position - 1);
    }
    if (!CanRedo())
        canRedoChanged.Notify();
    if (!couldUndo)
        canUndoChanged.Notify();
    return isRead;
}

void CIncrementalHistoryManager::Clear()
{
    if (isRestoring)
        return;
    const bool couldUndo = CanUndo();
    const bool couldRedo = CanRedo();
    states.clear();
    position = 0;
    if (couldRedo)
        canRedoChanged.Notify();
    if (couldUndo)
        canUndoChanged.Notify();
}

} // namespace Mirren::Serialization
