// Handing input changes to a background job without ever waiting for it.
#include "Mirren/Audio/DSP/InputsHandOver.h"

#include "Mirren/Audio/DSP/BackgroundProcessingState.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"

namespace Mirren::Audio::DSP
{

bool CInputsHandOver::Forward(CBackgroundProcessingState& state,
                              const IConstFilterProperties& inputs) noexcept
{
    if (!HasChanges(inputs))
        return false;
    if (isHolding)
    {
        // Newer changes go behind the held ones.
        static_cast<void>(Hold(inputs));
        return ForwardHeld(state);
    }
    if (state.UpdateInputs(inputs))
        return true;
    isHolding = Hold(inputs);
    return false;
}

bool CInputsHandOver::Hold(const IConstFilterProperties& inputs) noexcept
{
    // The merge releases the held values it replaces: whatever their counts read, their other
    // holders may have let go, so a reference of ours keeps each until the worker lets it go.
    // Beyond that room (the worker has refused every change for a while) the merge goes ahead
    // and releases them here: the newest change is never lost.
    static_cast<void>(retired.KeepReplaced(held, inputs));
    return held.CopyChangedFrom(inputs);
}

bool CInputsHandOver::ForwardBlock(CBackgroundProcessingState& state,
                                   const IConstFilterPropertiesVariations* changes) noexcept
{
    bool isChanged = ForwardHeld(state);
    if (changes != nullptr)
    {
        isChanged = Forward(state, changes->GetCurrent()) || isChanged;
        isChanged = Forward(state, changes->GetNext()) || isChanged;
    }
    return isChanged;
}

bool CInputsHandOver::OfferHeld(CBackgroundProcessingState& state) noexcept
{
    if (!retired.IsEmpty())
        static_cast<void>(state.TakeRetiredValues(retired));
    if (!isHolding || !state.UpdateInputs(held))
        return false;
    // The state holds its own references now, so these are never the last ones.
    held.ReleaseValues();
    held.ClearDirty();
    isHolding = false;
    return true;
}

} // namespace Mirren::Audio::DSP
