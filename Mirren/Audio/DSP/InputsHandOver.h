// The audio side of a background job's input hand-over: changes that the job's state could not
// take at once (its worker was copying) are kept and offered again with a later block.
#pragma once

#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/RetiredValues.h"

namespace Mirren::Audio::DSP
{

class CBackgroundProcessingState;
class IConstFilterPropertiesVariations;

// Owned by a filter next to its background state; the audio thread's, except ResizeFor. A held
// shared value that a newer change replaces is kept, and handed to the state for its worker to
// let go, so that the audio thread does not drop a last reference while there is room for them.
class CInputsHandOver
{
public:
    // Not RT: room for every input of the filter, and for the held values that newer changes
    // replace (four per shared input until the state takes them).
    template<class Filter>
    void ResizeFor(const Filter& filter)
    {
        held.ResizeFor(filter);
        retired.ReserveFor(held);
    }

    // RT: hands the flagged entries of inputs over (behind any held ones); true when something
    // reached the state, which the caller then triggers its worker for. A change that replaces
    // held values beyond the room for them is still taken: those values are released here.
    [[nodiscard]] bool Forward(CBackgroundProcessingState& state,
                               const IConstFilterProperties& inputs) noexcept;
    // RT: a block's hand-over: the held changes offered again, then the current and the next
    // variation of changes (if any) forwarded; true when something reached the state.
    [[nodiscard]] bool ForwardBlock(CBackgroundProcessingState& state,
                                    const IConstFilterPropertiesVariations* changes) noexcept;
    // RT: offers the held changes again, and the replaced held values; true when the changes
    // reached the state. Inline: every block asks, and there is seldom anything to offer.
    [[nodiscard]] bool ForwardHeld(CBackgroundProcessingState& state) noexcept
    {
        return !IsIdle() && OfferHeld(state);
    }
    [[nodiscard]] bool IsHolding() const noexcept { return isHolding; }
    // Nothing held and no replaced values waiting: ForwardHeld would do nothing.
    [[nodiscard]] bool IsIdle() const noexcept { return !isHolding && retired.IsEmpty(); }
    // RT: the held changes are forgotten (a new set-up leaves them stale).
    void Forget() noexcept { isHolding = false; }

private:
    // RT: ForwardHeld with something held or waiting.
    [[nodiscard]] bool OfferHeld(CBackgroundProcessingState& state) noexcept;
    // RT: merges the flagged entries of inputs into the held ones, keeping the held values they
    // replace while there is room for them; true when something is held.
    [[nodiscard]] bool Hold(const IConstFilterProperties& inputs) noexcept;

    CFilterProperties held;
    // Held values that newer changes replaced, until the state takes them.
    CRetiredValues retired;
    bool isHolding = false;
};

} // namespace Mirren::Audio::DSP
