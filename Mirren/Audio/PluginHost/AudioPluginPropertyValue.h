// The custom property value that holds a hosted plug-in in a plug-in slot: filters receive it as
// a shared input value and ask it for the plug-in and the slot's settings.
#pragma once

#include "Mirren/DataModel/DynamicPropertyValue.h"

namespace Mirren::Audio::PluginHost
{

// Answers GetInterface for Plugin::IAudioPlugin, DSP::IProcessorIOMap and IAudioProcessingOptions (by
// their kInterfaceId); any of them may be missing. What it answers lives as long as the value.
class IAudioPluginPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* kInterfaceId = "{1CB9A905-C305-400d-8779-1D74B17255AB}";
    ~IAudioPluginPropertyValue() override {}
};

} // namespace Mirren::Audio::PluginHost
