// The mixer's own place in MIDI routing: the chains' MIDI buses and the plug-in object that the
// routing table names as the mixer itself.
#pragma once

#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/MIDI/MIDIRouter.h"

#include <cstdint>

namespace PluginsFilters
{

// Owned by the mixer; driven by the audio thread (the Self value arrives with the inputs).
class CNetMixerEndpoint
{
public:
    static constexpr const char* kPluginInterfaceId = "{E900AD5C-B0A3-480f-A963-328411029EE6}";
    static constexpr const char* kIOMapInterfaceId = "{9CBE95AB-0FFA-4D53-BDC3-E36467C9CCC0}";
    static constexpr const char* kLatencyInterfaceId = "{CCD5643C-6A94-401C-97AB-8FDC61E96F56}";

    // One bus per mixer chain, thread-safe for multi-core blocks.
    explicit CNetMixerEndpoint(int32_t busCount) : router(busCount, true) {}
    CNetMixerEndpoint(const CNetMixerEndpoint&) = delete;
    CNetMixerEndpoint& operator=(const CNetMixerEndpoint&) = delete;
    // Releases the Self value.
    ~CNetMixerEndpoint();

    // RT: takes a reference on value (may be null) and asks it for the three interfaces in
    // order; returns the previous value with its reference (null for none), which the caller
    // releases where freeing is allowed.
    [[nodiscard]] Mirren::Audio::DSP::SharedCustomProperty*
    TakeSelf(Mirren::Audio::DSP::SharedCustomProperty* value) noexcept;
    [[nodiscard]] const void* GetPlugin() const noexcept { return plugin; }
    [[nodiscard]] const void* GetIOMap() const noexcept { return ioMap; }
    [[nodiscard]] const void* GetLatencySettings() const noexcept { return latencySettings; }

    Mirren::Audio::MIDI::CMIDIRouter router;
    // The master clock's receive filter's way into the router (its MIDI thru), placed ahead of
    // the slots of its bus chain.
    Mirren::Audio::MIDI::CMIDIBusWriter clockThru;

private:
    Mirren::Audio::DSP::SharedCustomProperty* self = nullptr;
    const void* plugin = nullptr;
    const void* ioMap = nullptr;
    const void* latencySettings = nullptr;
};

} // namespace PluginsFilters
