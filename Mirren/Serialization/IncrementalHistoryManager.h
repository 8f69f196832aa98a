// The undo history of the plug-in's whole state: snapshots that share what did not change, and
// undo steps that hand the state back only where it differs.
#pragma once

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Serialization/HistoryManager.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Serialization
{

class CIncrementalMemDataObject;
class ISerializable;

// A history over one target object (not owned; it must outlive the history). Each saved state
// is a snapshot that the target writes itself into, written against the current snapshot so
// that unchanged values are shared; a state equal to the current one adds no step. Undo and
// redo let the target read the snapshot at the new position: whole, or, with incremental
// restore, only the entries that differ from the snapshot left, from a stream that says it is
// incremental. Every snapshot stream carries the attribute "ApplicativeContext" = "Undo".
//
// The number of snapshots is bounded by SetMaxStates; the oldest are dropped first. While a
// step is being applied (IsRestoring), SaveState, UpdateState, Clear, Undo and Redo called by
// the target do nothing, so the snapshot being read stays alive. Not locked: one thread.
class CIncrementalHistoryManager : public virtual IHistoryManager
{
public:
    // The value of the maximum that sets no bound.
    static constexpr int kUnlimitedStates = -1;

    // An empty history without bound and without incremental restore. A null target records
    // nothing.
    explicit CIncrementalHistoryManager(ISerializable* target);
    CIncrementalHistoryManager(const CIncrementalHistoryManager&) = delete;
    CIncrementalHistoryManager& operator=(const CIncrementalHistoryManager&) = delete;
    // Clear, with its notifications, then the notifiers go.
    ~CIncrementalHistoryManager() override;

    [[nodiscard]] bool CanRedo() const override;
    [[nodiscard]] bool CanUndo() const override;
    bool Redo() override;
    bool Undo() override;
    // With a maximum of 0 nothing is recorded and nothing notified (true). A recorded step
    // notifies the state-saved event, then a change of CanUndo, then one of CanRedo; a state
    // equal to the current one notifies nothing.
    bool SaveState() override;
    // Notifies nothing; the number of states does not change. The rewrite is carried into the
    // other snapshots (CIncrementalRewrite).
    bool UpdateState() override;
    // UpdateState for some values only: the current snapshot takes the target's present values
    // at paths (each the name of an entry at every level, outermost first, as
    // CIncrementalMemDataObject::TakeValuesAt takes them) and keeps all others as they were
    // recorded; the new values are carried into the other snapshots as UpdateState carries
    // them. How a value changed from outside while the user's own step was going on becomes
    // part of the step before. True, nothing done, when nothing is recorded or nothing differs;
    // false in the cases of SaveState.
    bool UpdateValues(const std::vector<std::vector<std::string>>& paths);
    void Clear() override;
    [[nodiscard]] bool IsRestoring() const override { return isRestoring; }
    [[nodiscard]] Core::IEventProvider& GetCanRedoChangedEvent() override { return canRedoChanged; }
    [[nodiscard]] Core::IEventProvider& GetCanUndoChangedEvent() override { return canUndoChanged; }
    // Notified after every recorded step.
    [[nodiscard]] virtual Core::IEventProvider& GetStateSavedEvent() { return stateSaved; }

    // The most snapshots kept: kUnlimitedStates (or any negative value) for no bound, 0 to
    // stop recording. A lower bound than the number held takes effect at the next save.
    void SetMaxStates(int maxStates) noexcept { this->maxStates = maxStates; }
    // Undo and redo hand the target only the entries that differ.
    void SetIncrementalRestore(bool isIncremental) noexcept
    {
        isIncrementalRestore = isIncremental;
    }

    [[nodiscard]] size_t GetStateCount() const noexcept { return states.size(); }
    // The index of the current snapshot, oldest first; GetStateCount() when there is none.
    [[nodiscard]] size_t GetPosition() const noexcept { return position; }
    // The snapshot at index, oldest first; null when there is none.
    [[nodiscard]] const CIncrementalMemDataObject* GetState(size_t index) const noexcept;
    // The attributes every snapshot stream carries.
    [[nodiscard]] const Containers::IConstNamedAttributes& GetAttributes() const noexcept
    {
        return attributes;
    }

private:
    // The current snapshot takes rewrite's entries, carried into the snapshots around it.
    void TakeRewrite(CIncrementalMemDataObject& rewrite);
    // Lets the target read the snapshot at the new position, coming from the one at previous.
    [[nodiscard]] bool Restore(size_t previous);
    // Drops the oldest snapshots beyond the maximum; the new oldest has nothing to refer to.
    void DropOldestBeyondMaximum();
    [[nodiscard]] bool HasUnlimitedStates() const noexcept { return maxStates < 0; }

    Core::CEventProvider canUndoChanged;
    Core::CEventProvider canRedoChanged;
    Core::CEventProvider stateSaved;
    Containers::CNamedAttributes attributes;
    // Oldest first; each snapshot is written against the one before it.
    std::deque<std::unique_ptr<CIncrementalMemDataObject>> states;
    size_t position = 0;
    ISerializable* target;
    int maxStates = kUnlimitedStates;
    bool isIncrementalRestore = false;
    bool isRestoring = false;
};

} // namespace Mirren::Serialization
