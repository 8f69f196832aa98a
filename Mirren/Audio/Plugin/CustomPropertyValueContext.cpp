// The context handed to custom property values.
#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"

#include "Mirren/Audio/DSP/AudioDataInterfaces.h"
#include "Mirren/Runtime/DynamicObject.h"

namespace Mirren::Audio::Plugin
{

namespace
{

// Hands a custom property value what it needs from its surroundings, by asking it for optional
// interfaces and calling those it answers. InitCustomPropertyValue forwards to
// ApplyCustomPropertyContext, which works through owner, description and set-up and skips whatever
// is null or unanswered. Nothing is kept between calls.
template<class I>
[[nodiscard]] I* Query(Runtime::IDynamicObject& value)
{
    // The void pointer must come from exactly an I*: this cast cannot adjust the address from
    // another base of the value.
    return static_cast<I*>(value.GetInterface(I::kInterfaceId));
}

} // namespace

void ApplyCustomPropertyContext(Runtime::IDynamicObject& value, ICustomPropertyOwner* owner,
                                const DataModel::Objects::IConstCustomPropertyInfo* description,
                                const CCustomPropertyProcessingSetup* setup)
{
    if (owner != nullptr)
    {
        Runtime::IDynamicObject* const context = owner->GetCustomPropertyContext();
        if (context != nullptr)
        {
            if (auto* const target = Query<ICustomPropertyContextTarget>(value))
                target->SetCustomPropertyContext(context);
        }
    }
    if (description != nullptr)
    {
        if (auto* const target = Query<ICustomPropertyDescriptionTarget>(value))
            target->SetCustomPropertyDescription(*description);
    }
    if (setup == nullptr)
        return;
    // The rate goes first, so a value answering both interfaces already has it when the whole
    // record arrives. With a set-up of 48000, a value at 44100 is set and one at 48000 is left
    // alone.
    if (auto* const rate = Query<DSP::ISampleRate>(value))
    {
        // Setting an equal rate again would make a resampling value convert its clip anew.
        if (rate->GetSampleRate() != setup->sampleRate)
            rate->SetSampleRate(setup->sampleRate);
    }
    if (auto* const target = Query<IProcessingSetupTarget>(value))
        target->SetProcessingSetup(*setup);
}

void InitCustomPropertyValue(Runtime::IDynamicObject& value, ICustomPropertyOwner* owner,
                             const DataModel::Objects::IConstCustomPropertyInfo* description,
                             const CCustomPropertyProcessingSetup* setup)
{
    ApplyCustomPropertyContext(value, owner, description, setup);
}

} // namespace Mirren::Audio::Plugin
