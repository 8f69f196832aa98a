// Custom property values made by the plug-in model get the context the internals give their own.
#include "Mirren/Audio/Plugin/AudioCustomPropInitFactory.h"

#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/AudioPluginStateObjects.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"

namespace Mirren::Audio::Plugin
{

CCustomPropertyProcessingSetup
GetCustomPropertyProcessingSetup(const CAudioPluginInternalsBase& internals) noexcept
{
    CCustomPropertyProcessingSetup setup;
    setup.sampleRate = internals.GetSampleRate();
    setup.maxBlockSize = internals.GetMaxBlockSize();
    // The index is the one chosen in the last set-up, while the channel counts are those the
    // internals report as connected at this call.
    setup.ioConfigIndex = internals.GetLastSetup().selectedConfiguration;
    setup.inputChannels = internals.GetConnectedInputsCount();
    setup.outputChannels = internals.GetConnectedOutputsCount();
    return setup;
}

void CAudioPluginCustomPropertyInit::Execute(DataModel::Objects::IDynamicPropertyValue* value)
{
    if (value == nullptr)
        return;
    // Read again for every value, as is the owner, so a value made after a new sample rate or
    // another plug-in model gets the present ones. The set-up is a local passed by address and
    // ends with this call.
    const CCustomPropertyProcessingSetup setup = GetCustomPropertyProcessingSetup(internals);
    InitCustomPropertyValue(*value, internals.GetCustomPropertyOwner(), property, &setup);
}

} // namespace Mirren::Audio::Plugin
