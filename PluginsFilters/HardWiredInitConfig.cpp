// The hard-wired initialisation policy.
#include "PluginsFilters/HardWiredInitConfig.h"

#include "Mirren/Audio/DSP/ProcessInfo.h"

namespace PluginsFilters
{

Mirren::Audio::DSP::CAudioInitRequest&
CHardWiredInitConfig::MapChannels(Mirren::Audio::DSP::CAudioInitRequest& out,
                                  const Mirren::Audio::DSP::IProcessInfo& layout,
                                  const Mirren::Audio::DSP::CAudioInitRequest& in) const
{
    // The copy has to come first: it carries over every other field, and made later it would put
    // the caller's channel counts back over the layout's.
    out = in;
    out.inputChannels = layout.GetInputsInfo().GetCount();
    out.outputChannels = layout.GetOutputsInfo().GetCount();
    return out;
}

const CHardWiredInitConfig& CHardWiredInitConfig::GetInstance()
{
    // Lives until static destruction at program exit, so callers may keep the reference but don't
    // own it.
    static const CHardWiredInitConfig instance;
    return instance;
}

} // namespace PluginsFilters
