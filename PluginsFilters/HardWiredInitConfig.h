// The initialisation policy of sub-filters that always run with their own channel layout,
// whatever channel counts their aggregate is given.
#pragma once

#include "Mirren/Audio/DSP/AutoAudioIOMapper.h"

namespace PluginsFilters
{

// Stateless; one process-wide instance, read by any thread.
class CHardWiredInitConfig : public virtual Mirren::Audio::DSP::IAudioInitConfig
{
public:
    // out = in with the channel counts of the layout's main configuration.
    Mirren::Audio::DSP::CAudioInitRequest&
    MapChannels(Mirren::Audio::DSP::CAudioInitRequest& out,
                const Mirren::Audio::DSP::IProcessInfo& layout,
                const Mirren::Audio::DSP::CAudioInitRequest& in) const override;
    ~CHardWiredInitConfig() override = default;

    // Built on first use, under the thread-safe initialisation of local statics.
    [[nodiscard]] static const CHardWiredInitConfig& GetInstance();
};

} // namespace PluginsFilters
