// The parameter collection of a hosted VST2 plug-in, sized once from the effect.
#include "Mirren/Audio/PluginHost/VSTHost/VSTHostParamsAdapter.h"

#include <algorithm>

namespace Mirren::Audio::VSTHost
{

CVSTHostParamsAdapter::CVSTHostParamsAdapter(AEffect* effect, audioMasterCallback hostCallback)
{
    const int count = effect == nullptr ? 0 : std::max(effect->numParams, 0);
    SetCount(count, true);
    for (int index = 0; index < count; ++index)
        GetParamAdapter(index).Setup(effect, hostCallback, index);
}

CVSTHostParamsAdapter::~CVSTHostParamsAdapter() = default;

void CVSTHostParamsAdapter::SetDisplayExtension(bool hasDisplayExtension)
{
    for (CVSTHostParamAdapter& adapter : GetVector())
        adapter.SetDisplayExtension(hasDisplayExtension);
}

} // namespace Mirren::Audio::VSTHost
