// The product's mixer.
#include "PluginsFilters/NetMixerPlugin.h"

#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "PluginsFilters/MixerIOConfigurations.h"

namespace PluginsFilters
{

// The false leaves out the master's recorder; the two constants set the input and bus widths.
CNetMixerPlugin::CNetMixerPlugin() : CNetMixer(false, kInputChannels, kChannelsPerBus)
{
    SetProcessInfo(GetMixerHostProcessInfo());
}

} // namespace PluginsFilters
