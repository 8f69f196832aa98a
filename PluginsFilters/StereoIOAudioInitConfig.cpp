// The stereo initialisation policy.
#include "PluginsFilters/StereoIOAudioInitConfig.h"

#include "Mirren/Audio/DSP/ProcessInfo.h"

#include <algorithm>

namespace PluginsFilters
{

Mirren::Audio::DSP::CAudioInitRequest&
CStereoIOAudioInitConfig::MapChannels(Mirren::Audio::DSP::CAudioInitRequest& out,
                                      const Mirren::Audio::DSP::IProcessInfo& layout,
                                      const Mirren::Audio::DSP::CAudioInitRequest& in) const
{
    // The copy comes first because it would otherwise overwrite the two counts set below; the
    // channel counts in the incoming request are therefore discarded.
    out = in;
    // The cap only lowers a count: 6 inputs and 1 output become 2 and 1, and zero stays zero.
    out.inputChannels = std::min(layout.GetInputsInfo().GetCount(), kMaxChannels);
    out.outputChannels = std::min(layout.GetOutputsInfo().GetCount(), kMaxChannels);
    return out;
}

const CStereoIOAudioInitConfig& CStereoIOAudioInitConfig::GetInstance()
{
    static const CStereoIOAudioInitConfig instance;
    return instance;
}

} // namespace PluginsFilters
