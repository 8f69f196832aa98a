// The initialisation policy of the strips' plug-in slots: a hosted processor runs on at most a
// stereo pair, whatever the strip carries.
#pragma once

#include "Mirren/Audio/DSP/AutoAudioIOMapper.h"

namespace PluginsFilters
{

// Stateless; one process-wide instance, read by any thread.
class CStereoIOAudioInitConfig : public virtual Mirren::Audio::DSP::IAudioInitConfig
{
public:
    static constexpr int32_t kMaxChannels = 2;

    // out = in with the channel counts of the layout's main configuration, each at most 2.
    Mirren::Audio::DSP::CAudioInitRequest&
    MapChannels(Mirren::Audio::DSP::CAudioInitRequest& out,
                const Mirren::Audio::DSP::IProcessInfo& layout,
                const Mirren::Audio::DSP::CAudioInitRequest& in) const override;
    ~CStereoIOAudioInitConfig() override = default;

    // Built on first use, under the thread-safe initialisation of local statics.
    [[nodiscard]] static const CStereoIOAudioInitConfig& GetInstance();
};

} // namespace PluginsFilters
