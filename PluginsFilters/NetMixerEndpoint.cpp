// The mixer's Self plug-in reference.
#include "PluginsFilters/NetMixerEndpoint.h"

#include "Mirren/DataModel/DynamicPropertyValue.h"

namespace PluginsFilters
{

CNetMixerEndpoint::~CNetMixerEndpoint()
{
    if (Mirren::Audio::DSP::SharedCustomProperty* previous = TakeSelf(nullptr))
        previous->Release();
}

Mirren::Audio::DSP::SharedCustomProperty*
CNetMixerEndpoint::TakeSelf(Mirren::Audio::DSP::SharedCustomProperty* value) noexcept
{
    // The new value is held before the old one is handed back, so giving the held value again
    // is safe.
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
    Mirren::Audio::DSP::SharedCustomProperty* const previous = self;
    self = value;
    return previous;
}

} // namespace PluginsFilters
