// The undo history as its owner and the user interface see it: steps back and forth through
// saved states, and notifications when either direction becomes possible or impossible.
#pragma once

namespace Mirren::Core
{
class IEventProvider;
}

namespace Mirren::Serialization
{

// A list of saved states of one object with a current position. Saving drops the states after
// the current one (the redo branch); undo and redo move the position and let the object read
// the state found there. Not locked: the history and its object belong to one thread.
class IHistoryManager
{
public:
    // A later state is there to go back to.
    [[nodiscard]] virtual bool CanRedo() const = 0;
    // An earlier state is there to go back to.
    [[nodiscard]] virtual bool CanUndo() const = 0;
    // Moves one state forward and lets the object read it. False, nothing done, when no step
    // is possible or a step is already being applied; after a step, false when the object
    // reported that it could not read its state (the position has moved all the same).
    virtual bool Redo() = 0;
    // Moves one state back; the results are those of Redo.
    virtual bool Undo() = 0;
    // Records the object's current state as a new step when it differs from the current one.
    // False, nothing recorded, when there is no object, a step is being applied, or the object
    // could not write its state.
    virtual bool SaveState() = 0;
    // Rewrites the current state from the object without adding a step (SaveState when there
    // is none yet): what changed since it was recorded becomes part of it, and of the states
    // around it that held the replaced values unchanged up to it, so that an undo or redo then
    // changes only what its own step changed. False in the cases of SaveState; the current
    // state then stays as it was.
    virtual bool UpdateState() = 0;
    // Forgets every state.
    virtual void Clear() = 0;
    // True only while an undo or redo is being applied: an object asked to read its state can
    // tell that it must not save a new one meanwhile.
    [[nodiscard]] virtual bool IsRestoring() const = 0;
    // Notified when CanRedo or CanUndo has changed.
    [[nodiscard]] virtual Core::IEventProvider& GetCanRedoChangedEvent() = 0;
    [[nodiscard]] virtual Core::IEventProvider& GetCanUndoChangedEvent() = 0;
    virtual ~IHistoryManager() {}
};

} // namespace Mirren::Serialization
