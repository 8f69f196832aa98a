// The mixer as the product's plug-in runs it: four host input channels, stereo busses and the
// host bus layouts.
#pragma once

#include "PluginsFilters/NetMixer.h"

namespace PluginsFilters
{

// A CNetMixer without master recording, with 4 inputs and 2 channels per bus, offering the
// "Stereo", "Stereo SC", "Stereo Aux" and "Stereo Aux SC" layouts. Threads as CNetMixer.
class CNetMixerPlugin : public CNetMixer
{
public:
    static constexpr int32_t kInputChannels = 4;
    static constexpr int32_t kChannelsPerBus = 2;

    CNetMixerPlugin();
    ~CNetMixerPlugin() override = default;
};

} // namespace PluginsFilters
