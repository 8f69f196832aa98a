// The audio side of a background job's input hand-over: changes that the job's state could not
// take at once (its worker was copying) are kept and offered again with a later block.
#pragma once

#include "Mirren/Audio/DSP/FilterProperties.h"

namespace Mirren::Audio::DSP
{

class CBackgroundProcessingState;
class IConstFilterPropertiesVariations;

// Owned by a filter next to its background state; the audio thread's, except ResizeFor.
class CInputsHandOver
{
public:
    // Not RT: room for every input of the filter.
    template<class Filter>
    void ResizeFor(const Filter& filter)
    {
        held.ResizeFor(filter);
    }

    // RT: hands the flagged entries of inputs over (behind any held ones); true when something
    // reached the state, which the caller then triggers its worker for.
    [[nodiscard]] bool Forward(CBackgroundProcessingState& state,
                               const IConstFilterProperties& inputs) noexcept;
    // RT: a block's hand-over: the held changes offered again, then the current and the next
    // variation of changes (if any) forwarded; true when something reached the state.
    [[nodiscard]] bool ForwardBlock(CBackgroundProcessingState& state,
                                    const IConstFilterPropertiesVariations* changes) noexcept;
    // RT: offers the held changes again; true when they reached the state.
    [[nodiscard]] bool ForwardHeld(CBackgroundProcessingState& state) noexcept;
    [[nodiscard]] bool IsHolding() const noexcept { return isHolding; }
    // RT: the held changes are forgotten (a new set-up leaves them stale).
    void Forget() noexcept { isHolding = false; }

private:
    CFilterProperties held;
    bool isHolding = false;
};

} // namespace Mirren::Audio::DSP
