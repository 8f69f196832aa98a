// The mixer's Self plug-in reference.
#include "PluginsFilters/NetMixerEndpoint.h"

#include "Mirren/DataModel/DynamicPropertyValue.h"

namespace PluginsFilters
{

CNetMixerEndpoint::~CNetMixerEndpoint()
{
    TakeSelf(nullptr);
}

void CNetMixerEndpoint::TakeSelf(Mirren::Audio::DSP::SharedCustomProperty* value) noexcept
{
    // The new value is held before the old one goes, so giving the held value again is safe.
    if (value != nullptr)
        value->AddRef();
    plugin = nullptr;
    ioMap = nullptr;
    latencySettings = nullptr;
    if (value != nullptr)
    {
        const Mirren::DataModel::Objects::IDynamicPropertyValue& object = value->Get();
        plugin = object.GetInterface(kPluginInterfaceId);
        ioMap = object.GetInterface(kIOMapInterfaceId);
        latencySettings = object.GetInterface(kLatencyInterfaceId);
    }
    if (self != nullptr)
        self->Release();
    self = value;
}

} // namespace PluginsFilters
