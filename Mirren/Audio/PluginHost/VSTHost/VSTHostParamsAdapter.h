// Every parameter of a hosted VST2 plug-in as a model parameter, in the plug-in's order: the
// parameter collection of the VST2 processor.
#pragma once

#include "Mirren/Audio/PluginHost/VSTHost/VSTHostParamAdapter.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/CoreUtilities/DynamicCollection.h"

namespace Mirren::Audio::VSTHost
{

// One adapter per parameter of the effect (numParams, fixed at construction). The effect and the
// host callback are borrowed and must outlive the collection; the adapters never call the effect
// when they are destroyed.
class CVSTHostParamsAdapter
    : public CoreUtilities::TDynamicCollection<CVSTHostParamAdapter, HostedParam,
                                               Containers::IVector<HostedParam>,
                                               Core::TNCDynamicVector<CVSTHostParamAdapter>>
{
public:
    // Not RT: reads every parameter's texts. A null effect gives an empty collection.
    CVSTHostParamsAdapter(AEffect* effect, audioMasterCallback hostCallback);
    CVSTHostParamsAdapter(const CVSTHostParamsAdapter&) = delete;
    CVSTHostParamsAdapter& operator=(const CVSTHostParamsAdapter&) = delete;
    ~CVSTHostParamsAdapter() override;

    // The adapter of parameter index, 0 <= index < GetCount().
    [[nodiscard]] CVSTHostParamAdapter& GetParamAdapter(int index) { return GetVector()[index]; }
    // Switches the display extension of every parameter.
    void SetDisplayExtension(bool hasDisplayExtension);
};

} // namespace Mirren::Audio::VSTHost
